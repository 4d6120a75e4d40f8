// The settings view the host places in its export dialog: the editor's canvas showing the selected
// image, the navigation and switches along its bottom, the canvas background kept in the preferences,
// and a fresh view after each deactivation.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "CGImageView.h"
#include "ExportFixture.h"
#include "IFOverlayView.h"  // completes the canvas's overlay pointer
#include "OrvelleInfo.h"
#include "VorudOdaziv.h"

namespace {

using exporttest::ExportFixture;
using exporttest::HostImage;

constexpr QRgb kFirstThumbnail = qRgb(30, 144, 255);
constexpr QRgb kSecondThumbnail = qRgb(220, 40, 60);

struct SettingsViewFixture : ExportFixture {
    QWidget* view = nullptr;

    void SetUp() override
    {
        ExportFixture::SetUp();
        addImage(QStringLiteral("Beach"));
        addImage(QStringLiteral("Dune"));
        host.images[0].thumbnail = QColor(kFirstThumbnail);
        host.images[1].thumbnail = QColor(kSecondThumbnail);
        // Full-size versions: the frame is laid out for them while the small thumbnails are drawn.
        for (HostImage& image : host.images)
            image.properties.insert(QLatin1String(kExportKeyImageSize), QSizeF(3000, 2000));
    }
    // As the host does it: the view first, placed on screen, then the activation.
    void openDialog()
    {
        view = plugIn->settingsView();
        ASSERT_NE(view, nullptr);
        view->resize(720, 520);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        plugIn->willBeActivated();
    }
    template <class T>
    T* outlet(const char* name) const
    {
        T* found = view->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The canvas as the user sees it, through a PNG file: the colour at a fraction of its width and height.
    QRgb canvasAt(double x, double y) const
    {
        auto* canvas = outlet<CGImageView>("imagePreviewCanvas");
        const QString path = temp.filePath(QStringLiteral("canvas.png"));
        EXPECT_TRUE(canvas->grab().save(path, "PNG"));
        const QImage shot(path);
        return shot.isNull() ? 0 : shot.pixel(int(shot.width() * x), int(shot.height() * y));
    }
    QRgb canvasCentre() const { return canvasAt(0.5, 0.5); }
    static bool near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 && std::abs(qBlue(a) - qBlue(b)) <= 6;
    }
    // The photo fills the frame's opening (the thumbnail drawn over the layout of the full-size image),
    // and the band around it is not the photo.
    bool showsColour(QRgb colour) const
    {
        return QTest::qWaitFor([&] { return near(canvasCentre(), colour) && near(canvasAt(0.2, 0.25), colour); }, 5000) &&
               !near(canvasAt(0.005, 0.5), colour);
    }
};

TEST_F(SettingsViewFixture, TheCanvasShowsTheSelectedImageAndTheBarMovesBetweenImages)
{
    makePlugIn(false);
    openDialog();
    EXPECT_EQ(view->window()->windowTitle(),
              QStringLiteral("Orvelle v%1 (%2)").arg(QString::fromLatin1(OrvelleVersionString())).arg(kOrvelleBuildNumber));
    EXPECT_EQ(outlet<QLabel>("versionText")->text(),
              QStringLiteral("v%1 (%2)").arg(QString::fromLatin1(OrvelleVersionString())).arg(kOrvelleBuildNumber));
    EXPECT_EQ(plugIn->firstView(), outlet<QToolButton>("prevImageButton"));
    EXPECT_EQ(plugIn->lastView(), outlet<QToolButton>("presetMenuButton"));

    EXPECT_TRUE(showsColour(kFirstThumbnail)) << std::hex << canvasCentre();
    auto* previous = outlet<QToolButton>("prevImageButton");
    auto* next = outlet<QToolButton>("nextImageButton");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(outlet<QLabel>("imageNumberText")->text(), QStringLiteral("1 of 2"));

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(plugIn->selectedImage(), 1u);
    EXPECT_TRUE(showsColour(kSecondThumbnail)) << std::hex << canvasCentre();
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(outlet<QLabel>("imageNumberText")->text(), QStringLiteral("2 of 2"));

    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_TRUE(showsColour(kFirstThumbnail)) << std::hex << canvasCentre();
}

TEST_F(SettingsViewFixture, ChangingOnlyTheSelectedImageIsOneSwitchInTheBarAndTheMenu)
{
    makePlugIn(false);
    openDialog();
    auto* changeAll = outlet<QCheckBox>("changeAllButton");
    EXPECT_TRUE(changeAll->isChecked());
    QMenu* menu = outlet<QToolButton>("presetMenuButton")->menu();
    ASSERT_NE(menu, nullptr);
    QAction* selectedOnly = menu->findChild<QAction*>(QStringLiteral("changeOnlySelectedImageItem"));
    ASSERT_NE(selectedOnly, nullptr);

    selectedOnly->trigger();
    EXPECT_FALSE(plugIn->changeAll());
    EXPECT_FALSE(changeAll->isChecked());
    QTest::mouseClick(changeAll, Qt::LeftButton);
    EXPECT_TRUE(plugIn->changeAll());
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(selectedOnly->isChecked());
}

TEST_F(SettingsViewFixture, DeactivationStoresTheCanvasBackgroundAndALaterViewIsANewOne)
{
    makePlugIn(false);
    // Stored by an earlier export: the view opens with them.
    defaults().setInteger(3, QLatin1String(IFDefaultsKey::CanvasBackgroundShade));
    defaults().setBool(false, QLatin1String(IFDefaultsKey::CanvasBackgroundTransparent));
    openDialog();
    auto* canvas = outlet<CGImageView>("imagePreviewCanvas");
    auto* background = outlet<QCheckBox>("backgroundButton");
    EXPECT_EQ(canvas->backgroundShade(), 3);
    EXPECT_FALSE(canvas->checkerBoardBackground());
    EXPECT_FALSE(background->isChecked());

    QTest::mouseClick(background, Qt::LeftButton);
    EXPECT_TRUE(canvas->checkerBoardBackground());
    canvas->setBackgroundShade(5);
    QTest::mouseClick(outlet<QToolButton>("nextImageButton"), Qt::LeftButton);

    const QPointer<QWidget> first = view;
    plugIn->willBeDeactivated();
    EXPECT_EQ(defaults().integerForKey(QLatin1String(IFDefaultsKey::CanvasBackgroundShade)), 5);
    EXPECT_TRUE(defaults().boolForKey(QLatin1String(IFDefaultsKey::CanvasBackgroundTransparent)));
    EXPECT_EQ(defaults().objectForKey(QLatin1String(IFDefaultsKey::PreviousAttributes)).toMap(),
              plugIn->editorEngine().attributes());
    EXPECT_TRUE(first.isNull());

    // The next export loads the view again, with the stored background, and shows image 0 once more.
    openDialog();
    EXPECT_NE(view, nullptr);
    canvas = outlet<CGImageView>("imagePreviewCanvas");
    EXPECT_EQ(canvas->backgroundShade(), 5);
    EXPECT_TRUE(canvas->checkerBoardBackground());
    EXPECT_TRUE(outlet<QCheckBox>("backgroundButton")->isChecked());
    EXPECT_TRUE(showsColour(kFirstThumbnail)) << std::hex << canvasCentre();
}

TEST_F(SettingsViewFixture, AnExportWithoutAViewStoresNoCanvasBackground)
{
    // A batch export never shows the view: nothing of a canvas is stored.
    makePlugIn();
    plugIn->willBeDeactivated();
    EXPECT_FALSE(defaults().keyExists(QLatin1String(IFDefaultsKey::CanvasBackgroundShade)));
    EXPECT_TRUE(defaults().keyExists(QLatin1String(IFDefaultsKey::PreviousAttributes)));
}

}  // namespace
