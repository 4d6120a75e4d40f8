// The edit plug-in module driven by the host stand-in in this process: the window, the session's
// records and navigation, Done writing in place or importing, and Cancel.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "ApertureEditPlugIn.h"
#include "ApertureExportKeys.h"
#include "CGImageView.h"
#include "IFOverlayView.h"  // completes the canvas's overlay pointer
#include "EditSession.h"
#include "HostTestSupport.h"
#include "IFImageBrowser.h"
#include "PhotoLibrary.h"
#include "support/ScopedEnvironment.h"
#include "TestSupport.h"
#include "appkit/widgets/SheetPresenter.h"
#include "foundation/Folders.h"
#include "foundation/PreferenceDomain.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

namespace {

constexpr const char* kDomain = "org.orvelle.OrvelleEdit";

// Answers every sheet and alert at once with its first button, keeping the alerts.
class AnsweringPresenter final : public appkit::SheetPresenter {
public:
    QList<appkit::AlertDescription> alerts;
    void beginSheet(QDialog*, QWidget*, DidEnd didEnd) override { didEnd(1); }
    void beginAlertSheet(const appkit::AlertDescription& alert, QWidget*, AlertDidEnd didEnd) override
    {
        alerts.append(alert);
        didEnd({appkit::kAlertFirstButtonReturn, false});
    }
    appkit::AlertResult runModalAlert(const appkit::AlertDescription& alert) override
    {
        alerts.append(alert);
        return {appkit::kAlertFirstButtonReturn, false};
    }
};

struct EditPlugInFixture : ::testing::Test {
    QTemporaryDir temp;
    std::unique_ptr<PhotoLibrary> library;
    QStringList originals;
    AnsweringPresenter presenter;
    testsupport::ScopedEnvironment environment;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        environment.set("TMPDIR", temp.filePath(QStringLiteral("tmp")));
        ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("tmp"))));
        QString error;
        library = PhotoLibrary::open(temp.filePath(QStringLiteral("Library")), true, &error);
        ASSERT_TRUE(library) << qPrintable(error);
        for (const char* fixture : {"imageio/photo.jpg", "host/lens.jpg"}) {
            const QString id = library->importFile(hosttest::fixture(QString::fromLatin1(fixture)), {}, false, &error);
            ASSERT_FALSE(id.isEmpty()) << qPrintable(error);
            originals.append(id);
        }
        appkit::SheetPresenter::setShared(&presenter);
        setPreferences({});
    }
    void TearDown() override { appkit::SheetPresenter::setShared(nullptr); }

    // The plug-in reads its preference domain when it is made.
    static void setPreferences(const QVariantMap& values)
    {
        ASSERT_TRUE(foundation::PreferenceDomain::write(QLatin1String(kDomain), values));
    }
    std::unique_ptr<EditSession> load(const QStringList& selection)
    {
        auto session = std::make_unique<EditSession>(*library, selection);
        QString error;
        EXPECT_TRUE(session->loadPlugIn(QStringLiteral(ORVELLE_EDIT_MODULE), &error)) << qPrintable(error);
        return session;
    }
    static QWidget* window(EditSession& session) { return session.plugIn()->editWindow(); }
    static QObject* plugIn(EditSession& session) { return window(session)->property("editPlugIn").value<QObject*>(); }
    template <class T>
    static T* outlet(EditSession& session, const char* name)
    {
        T* found = window(session)->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Every file of the library with its checksum.
    QMap<QString, QByteArray> libraryFiles() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(library->folder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The catalog is compared as a catalog; these are the pictures.
            if (QFileInfo(path).fileName() != QLatin1String("Library.plist"))
                files.insert(path, hosttest::checksum(path));
        }
        return files;
    }
    // Runs `step` once the session has begun.
    static void whenBegun(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }
};

TEST_F(EditPlugInFixture, NavigatesBetweenImagesAndCancelLeavesTheLibraryAsItWas)
{
    const QVariantMap catalogBefore = library->catalogSnapshot().toPropertyList();
    const QMap<QString, QByteArray> filesBefore = libraryFiles();
    auto session = load(originals);
    HostEditManager& manager = session->editManager();
    QObject* plugin = plugIn(*session);
    auto* next = outlet<QPushButton>(*session, "nextButton");
    auto* previous = outlet<QPushButton>(*session, "previousButton");
    whenBegun([&] {
        // The first image is shown through an editable version made for it.
        EXPECT_EQ(plugin->property("selectedImage").toULongLong(), 1u);
        EXPECT_TRUE(plugin->property("canSelectNext").toBool());
        EXPECT_FALSE(plugin->property("canSelectPrevious").toBool());
        EXPECT_TRUE(next->isEnabled());
        EXPECT_FALSE(previous->isEnabled());
        EXPECT_EQ(manager.createdVersionIds().size(), 1);
        EXPECT_FALSE(outlet<CGImageView>(*session, "imagePreviewCanvas")->image().isNull());

        next->click();
        EXPECT_EQ(plugin->property("selectedImage").toULongLong(), 2u);
        EXPECT_FALSE(plugin->property("canSelectNext").toBool());
        EXPECT_TRUE(previous->isEnabled());
        EXPECT_FALSE(next->isEnabled());
        EXPECT_EQ(manager.createdVersionIds().size(), 2);
        next->click();  // nothing beyond the last image
        EXPECT_EQ(plugin->property("selectedImage").toULongLong(), 2u);

        // Back to an image already shown: its pixels are kept, the host is asked for nothing.
        previous->click();
        EXPECT_EQ(plugin->property("selectedImage").toULongLong(), 1u);
        EXPECT_EQ(manager.createdVersionIds().size(), 2);
        outlet<QPushButton>(*session, "cancelButton")->click();
    });
    EXPECT_EQ(session->run(), EditSession::Outcome::Cancelled);
    EXPECT_EQ(manager.endingCallCount(), 1);
    EXPECT_EQ(library->catalogSnapshot().toPropertyList(), catalogBefore);
    EXPECT_EQ(libraryFiles(), filesBefore);
}

TEST_F(EditPlugInFixture, OneImageOffersNoNavigation)
{
    auto session = load({originals.first()});
    QObject* plugin = plugIn(*session);
    whenBegun([&] {
        EXPECT_FALSE(plugin->property("canSelectNext").toBool());
        EXPECT_FALSE(plugin->property("canSelectPrevious").toBool());
        EXPECT_FALSE(outlet<QPushButton>(*session, "nextButton")->isEnabled());
        EXPECT_FALSE(outlet<QPushButton>(*session, "previousButton")->isEnabled());
        QMetaObject::invokeMethod(plugin, "nextImage");
        QMetaObject::invokeMethod(plugin, "prevImage");
        EXPECT_EQ(plugin->property("selectedImage").toULongLong(), 1u);
        outlet<QPushButton>(*session, "cancelButton")->click();
    });
    EXPECT_EQ(session->run(), EditSession::Outcome::Cancelled);
    EXPECT_EQ(library->versionIds(), originals);
}

TEST_F(EditPlugInFixture, AnEmptySelectionCancelsTheSession)
{
    auto session = load({});
    EXPECT_EQ(session->run(), EditSession::Outcome::Cancelled);
    EXPECT_EQ(session->editManager().endingCallCount(), 1);
    EXPECT_EQ(library->versionIds(), originals);
}

// The written file is the framed photo at the output size (turned as the photo is), with the photo's
// own metadata.
void expectFramedWithMetadata(const QString& path, const QString& make, const QSize& size = QSize(1920, 1200))
{
    const QJsonObject tags = hosttest::exiftool(path);
    EXPECT_EQ(tags.value("EXIF:Make").toString(), make) << qPrintable(path);
    auto source = imageio::ImageSource::createWithFile(path);
    ASSERT_TRUE(source);
    const QImage pixels = source->createImageAtIndex(0).qimage().convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(pixels.size(), size) << qPrintable(path);
    // The frame's band is one colour at every corner; the photo inside it is not that colour.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 && std::abs(qBlue(a) - qBlue(b)) <= 4;
    };
    const int w = pixels.width() - 1;
    const int h = pixels.height() - 1;
    const QRgb corner = pixels.pixel(0, 0);
    EXPECT_TRUE(near(pixels.pixel(w, 0), corner));
    EXPECT_TRUE(near(pixels.pixel(0, h), corner));
    EXPECT_TRUE(near(pixels.pixel(w, h), corner));
    int photoPixels = 0;
    for (int x = 0; x <= w; ++x)
        photoPixels += near(pixels.pixel(x, h / 2), corner) ? 0 : 1;
    for (int y = 0; y <= h; ++y)
        photoPixels += near(pixels.pixel(w / 2, y), corner) ? 0 : 1;
    EXPECT_GT(photoPixels, 0) << qPrintable(path);
    // Nothing of the band reaches the middle of the edges: the photo sits inside it.
    EXPECT_TRUE(near(pixels.pixel(w / 2, 0), corner));
    EXPECT_TRUE(near(pixels.pixel(0, h / 2), corner));
}

TEST_F(EditPlugInFixture, DoneWritesEveryImageInPlace)
{
    auto session = load(originals);
    HostEditManager& manager = session->editManager();
    whenBegun([&] { outlet<QPushButton>(*session, "doneButton")->click(); });
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    EXPECT_EQ(manager.endingCallCount(), 1);
    EXPECT_EQ(outlet<QLabel>(*session, "progressDetailLabel")->text(), QStringLiteral("Exporting 2 of 2..."));
    // Nothing is deleted: each editable version holds its framed result.
    EXPECT_TRUE(manager.deletedVersionIds().isEmpty());
    const QStringList editable = manager.editableVersionIds();
    ASSERT_EQ(editable.size(), 2);
    for (qsizetype i = 0; i < editable.size(); ++i) {
        ASSERT_TRUE(library->contains(editable.at(i)));
        EXPECT_EQ(library->version(editable.at(i))->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
        // The second photo stands upright, and so does its frame.
        expectFramedWithMetadata(library->editableFilePath(editable.at(i)),
                                 hosttest::exiftool(hosttest::fixture(i == 0 ? QStringLiteral("imageio/photo.jpg")
                                                                             : QStringLiteral("host/lens.jpg")))
                                     .value("EXIF:Make")
                                     .toString(),
                                 i == 0 ? QSize(1920, 1200) : QSize(1200, 1920));
    }
    EXPECT_TRUE(presenter.alerts.isEmpty());
}

// Done writes what the photo's file holds into its result, written back in place or imported: XMP,
// time offsets and version tags included, as exiftool reads them in the photo.
TEST_F(EditPlugInFixture, DoneKeepsThePhotosWholeMetadata)
{
    const struct {
        const char* fixture;
        QStringList tags;
    } photos[] = {
        {"road/xmp.jpg", {"XMP-xmp:Rating", "XMP-dc:Subject", "XMP-dc:Description"}},
        {"road/tags.jpg",
         {"ExifIFD:OffsetTime", "ExifIFD:OffsetTimeOriginal", "ExifIFD:OffsetTimeDigitized", "ExifIFD:ExifVersion",
          "ExifIFD:FlashpixVersion"}},
    };
    for (const bool imported : {false, true}) {
        SCOPED_TRACE(imported ? "imported" : "written back");
        setPreferences({{QStringLiteral("SaveEditUsingImport"), imported}});
        QStringList selection;
        QString error;
        for (const auto& photo : photos)
            selection.append(library->importFile(hosttest::fixture(QString::fromLatin1(photo.fixture)), {}, false, &error));
        const QStringList before = library->versionIds();
        auto session = load(selection);
        HostEditManager& manager = session->editManager();
        whenBegun([&] { outlet<QPushButton>(*session, "doneButton")->click(); });
        ASSERT_EQ(session->run(), EditSession::Outcome::Ended);
        QStringList results;
        if (imported) {
            for (const QString& id : library->versionIds())
                if (!before.contains(id))
                    results.append(library->imagePath(id));
        } else {
            for (const QString& id : manager.editableVersionIds())
                results.append(library->editableFilePath(id));
        }
        ASSERT_EQ(results.size(), 2);
        for (const auto& photo : photos) {
            SCOPED_TRACE(photo.fixture);
            const QJsonObject source = testsupport::exiftool(hosttest::fixture(QString::fromLatin1(photo.fixture)), {});
            // Each result is known by its photo's make.
            QJsonObject result;
            for (const QString& path : results) {
                const QJsonObject read = testsupport::exiftool(path, {});
                if (read.value(QStringLiteral("IFD0:Make")) == source.value(QStringLiteral("IFD0:Make")))
                    result = read;
            }
            ASSERT_FALSE(result.isEmpty());
            for (const QString& tag : photo.tags) {
                SCOPED_TRACE(tag.toStdString());
                ASSERT_TRUE(source.contains(tag)) << "the fixture lacks it";
                EXPECT_EQ(result.value(tag), source.value(tag));
            }
        }
    }
}

TEST_F(EditPlugInFixture, WithOnlyTheSelectedImageToRenderTheOthersEditableVersionsAreDeleted)
{
    auto session = load(originals);
    HostEditManager& manager = session->editManager();
    whenBegun([&] {
        // The layer editor took the session's images: every image got a file, Done renders one.
        ASSERT_TRUE(QMetaObject::invokeMethod(plugIn(*session), "prepareImagesForLayerEditor"));
        outlet<QPushButton>(*session, "doneButton")->click();
    });
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    EXPECT_EQ(manager.endingCallCount(), 1);
    EXPECT_EQ(outlet<QLabel>(*session, "progressDetailLabel")->text(), QStringLiteral("Exporting 1 of 1..."));
    const QStringList editable = manager.editableVersionIds();
    ASSERT_EQ(editable.size(), 2);
    EXPECT_EQ(manager.deletedVersionIds(), QStringList{editable.at(1)});
    ASSERT_TRUE(library->contains(editable.at(0)));
    EXPECT_FALSE(library->contains(editable.at(1)));
    expectFramedWithMetadata(library->editableFilePath(editable.at(0)), QStringLiteral("Canon"));
}

TEST_F(EditPlugInFixture, TheSessionsPhotosReachTheContentLibrary)
{
    auto session = load(originals);
    HostEditManager& manager = session->editManager();
    QString shownFile, otherFile, libraryCopy;
    QStringList madeForTheLibrary;
    whenBegun([&] {
        // The library's host-image items of the session's images, answered by the plug-in.
        auto* delegate = dynamic_cast<IFImageObjectDelegate*>(plugIn(*session));
        ASSERT_NE(delegate, nullptr);
        IFImageBrowser browser;
        browser.awakeFromNib();
        for (const qint64 tag : {0, 1, 2, -1}) {
            auto item = std::make_unique<IFImageObject>(IFImageObject::IFImageTypeHostImage);
            item->setTag(tag);
            item->setDelegate(delegate);
            browser.addImageObject(std::move(item));
        }
        const QList<IFImageObject*> items = browser.currentImageArray();
        ASSERT_EQ(items.size(), 4);
        const QStringList madeForEditing = manager.createdVersionIds();
        ASSERT_EQ(madeForEditing.size(), 1);

        // The image shown is dragged out as its editable file; the host makes nothing new for it.
        shownFile = browser.fileForDragging(0);
        EXPECT_EQ(shownFile, library->editableFilePath(madeForEditing.first()));
        EXPECT_EQ(items[0]->imageType(), IFImageObject::IFImageTypeHostFile);
        EXPECT_EQ(items[0]->name(), QFileInfo(shownFile).fileName());
        EXPECT_EQ(manager.createdVersionIds(), madeForEditing);

        // An image not shown yet gets an editable version of its own, which can be read as a picture.
        otherFile = browser.fileForDragging(1);
        ASSERT_FALSE(otherFile.isEmpty());
        ASSERT_EQ(manager.createdVersionIds().size(), 2);
        madeForTheLibrary << manager.createdVersionIds().last();
        EXPECT_EQ(otherFile, library->editableFilePath(madeForTheLibrary.first()));
        auto picture = imageio::ImageSource::createWithFile(otherFile);
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->createImageAtIndex(0).isNull());

        // Tags outside the session's images give nothing, and the items are not dragged.
        EXPECT_TRUE(browser.fileForDragging(2).isEmpty());
        EXPECT_TRUE(browser.fileForDragging(3).isEmpty());
        EXPECT_EQ(items[2]->imageType(), IFImageObject::IFImageTypeHostImage);
        EXPECT_EQ(manager.createdVersionIds().size(), 2);

        // Imported into the library, the photo is a file of the content folder that outlives the session.
        ASSERT_TRUE(browser.importReferencedFileAtIndex(1));
        madeForTheLibrary << manager.createdVersionIds().last();
        libraryCopy = items[1]->imageFilename();
        EXPECT_TRUE(libraryCopy.startsWith(IFImageObject::contentFolder() + QStringLiteral("/Aperture/")));
        EXPECT_EQ(items[1]->imageType(), IFImageObject::IFImageTypeLibrary);
        outlet<QPushButton>(*session, "doneButton")->click();
    });
    EXPECT_EQ(session->run(), EditSession::Outcome::Ended);
    // Done then rendered only the image shown, over its own editable file; the versions made for the
    // library went with the session, the user's own versions and the result stayed.
    EXPECT_EQ(outlet<QLabel>(*session, "progressDetailLabel")->text(), QStringLiteral("Exporting 1 of 1..."));
    ASSERT_EQ(madeForTheLibrary.size(), 2);
    EXPECT_EQ(manager.deletedVersionIds(), madeForTheLibrary);
    for (const QString& original : originals)
        EXPECT_TRUE(library->contains(original));
    EXPECT_TRUE(QFileInfo::exists(shownFile));
    expectFramedWithMetadata(shownFile, QStringLiteral("Canon"));
    auto copy = imageio::ImageSource::createWithFile(libraryCopy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), QLatin1String(imageio::kTypeJPEG));
    EXPECT_FALSE(copy->createImageAtIndex(0).isNull());
}

// Calls back when the plug-in's saving flag changes.
class SavingWatch : public QObject {
    Q_OBJECT
public:
    std::function<void()> changed;
public Q_SLOTS:
    void savingChanged()
    {
        if (changed)
            changed();
    }
};

struct ImportCase {
    std::string name;
    // What the host does when saving starts and when the worker has ended.
    std::function<void(HostEditManager&)> atStart;
    std::function<void(HostEditManager&)> atWorkerEnd;
    bool imported;
};

void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}


class PlugInImportOrderings : public EditPlugInFixture, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(PlugInImportOrderings, EndTheSessionExactlyOnce)
{
    const ImportCase& c = GetParam();
    setPreferences({{QStringLiteral("SaveEditUsingImport"), true}});
    const QVariantMap catalogBefore = library->catalogSnapshot().toPropertyList();
    auto session = load(originals);
    HostEditManager& manager = session->editManager();
    QObject* plugin = plugIn(*session);
    SavingWatch watch;
    ASSERT_TRUE(QObject::connect(plugin, SIGNAL(savingChanged()), &watch, SLOT(savingChanged())));
    watch.changed = [&] {
        if (plugin->property("saving").toBool()) {
            if (c.atStart)
                c.atStart(manager);
        } else if (c.atWorkerEnd) {
            c.atWorkerEnd(manager);
        }
    };
    // Another program saving photos of the same names at the same time keeps its files, and ours
    // keep their names.
    const QString shared = foundation::privateTemporaryFolder();
    ASSERT_FALSE(shared.isEmpty());
    for (const char* name : {"photo.jpg", "lens.jpg"})
        ASSERT_TRUE(QFile::copy(hosttest::fixture(QStringLiteral("host/lens.jpg")), shared + QLatin1Char('/') + QLatin1String(name)));
    whenBegun([&] { outlet<QPushButton>(*session, "doneButton")->click(); });
    EXPECT_EQ(session->run(), c.imported ? EditSession::Outcome::Ended : EditSession::Outcome::Cancelled);
    EXPECT_EQ(manager.endingCallCount(), 1);
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{QStringLiteral("lens.jpg"), QStringLiteral("photo.jpg")}));
    if (!c.imported) {
        // Nothing was saved: the user is told, and the library is as it was.
        ASSERT_EQ(presenter.alerts.size(), 1);
        EXPECT_EQ(presenter.alerts.first().messageText, QStringLiteral("2 of 2 images could not be saved."));
        EXPECT_EQ(library->catalogSnapshot().toPropertyList(), catalogBefore);
        return;
    }
    EXPECT_TRUE(presenter.alerts.isEmpty());
    // The editable versions made to have files to work on are gone, whichever report came last; the
    // two imports are stacked with their originals and keyworded.
    EXPECT_EQ(manager.deletedVersionIds().size(), 2);
    QStringList imported;
    for (const QString& id : library->versionIds()) {
        if (!originals.contains(id))
            imported.append(id);
    }
    ASSERT_EQ(imported.size(), 2);
    for (qsizetype i = 0; i < imported.size(); ++i) {
        EXPECT_EQ(library->version(imported.at(i))->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
        // Named after its photo, as the editable file it was rendered from.
        EXPECT_EQ(library->version(imported.at(i))->name, library->version(originals.at(i))->name);
        bool stacked = false;
        for (const QStringList& stack : library->stacks())
            stacked = stacked || (stack.contains(imported.at(i)) && stack.contains(originals.at(i)));
        EXPECT_TRUE(stacked) << i;
    }
    expectFramedWithMetadata(library->imagePath(imported.first()), QStringLiteral("Canon"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlugInImportOrderings,
    ::testing::Values(
        ImportCase{"ReportsBeforeTheWorkerEnds", {}, {}, true},
        ImportCase{"ReportsAfterTheWorkerEnds", [](HostEditManager& m) { m.setImportReportsHeld(true); },
                   [](HostEditManager& m) { m.releaseImportReports(); }, true},
        ImportCase{"EveryImportRefused", [](HostEditManager& m) { m.setCanImport(false); }, {}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditPlugInFixture, StartUpTakesTheOlderPreferencesAndTheTeardownSavesTheWindow)
{
    const QString current = foundation::PreferenceDomain::pathForName(QLatin1String(kDomain));
    ASSERT_TRUE(QFile::remove(current));
    ASSERT_TRUE(foundation::PreferenceDomain::write(QStringLiteral("org.orvelle.edit"),
                                                    {{QStringLiteral("EditWindowFrame"), QStringLiteral("{{40, 50}, {900, 640}}")},
                                                     {QStringLiteral("CanvasBackgroundShade"), 3}}));
    auto session = load({originals.first()});
    EXPECT_FALSE(QFileInfo::exists(foundation::PreferenceDomain::pathForName(QStringLiteral("org.orvelle.edit"))));
    EXPECT_EQ(window(*session)->size(), QSize(900, 640));
    EXPECT_EQ(outlet<CGImageView>(*session, "imagePreviewCanvas")->backgroundShade(), 3);
    whenBegun([&] { outlet<QPushButton>(*session, "cancelButton")->click(); });
    EXPECT_EQ(session->run(), EditSession::Outcome::Cancelled);
    const QVariantMap saved = foundation::PreferenceDomain::read(QLatin1String(kDomain));
    EXPECT_EQ(saved.value(QStringLiteral("EditWindowFrame")).toString(), QStringLiteral("{{40, 50}, {900, 640}}"));
    EXPECT_FALSE(saved.value(QStringLiteral("PreviousAttributes")).toMap().isEmpty());

    // With a current file, an older one is left where it is.
    ASSERT_TRUE(foundation::PreferenceDomain::write(QStringLiteral("org.orvelle.edit"), {{QStringLiteral("CanvasBackgroundShade"), 1}}));
    auto second = load({originals.first()});
    EXPECT_TRUE(QFileInfo::exists(foundation::PreferenceDomain::pathForName(QStringLiteral("org.orvelle.edit"))));
    EXPECT_EQ(outlet<CGImageView>(*second, "imagePreviewCanvas")->backgroundShade(), 3);
}

}  // namespace

#include "EditPlugInTest.moc"
