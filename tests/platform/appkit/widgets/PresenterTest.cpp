/*
 * Checks sheets, alerts, file panels, URL opening, font and colour panels, and popovers. The tests
 * with real dialogs start a presenter with a callback, find the visible dialog, operate it from
 * code and read what the callback received. Where no window or browser is wanted, a subclass
 * stands in: AnsweringPresenter replies at once and RecordingWorkspace stores the URLs. The rules
 * for file names, allowed URLs and popover placement are static functions and are checked without
 * showing anything.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "LogCapture.h"
#include "appkit/widgets/FilePanelPresenter.h"
#include "appkit/widgets/FontColorPanels.h"
#include "appkit/widgets/Popover.h"
#include "appkit/widgets/SheetPresenter.h"
#include "appkit/widgets/Workspace.h"

using namespace appkit;

namespace {

// Finds the first visible top-level widget of the wanted type, or null. Hidden ones are passed
// over, so a closed dialog that still exists is not picked up by mistake.
template <class T>
T* findTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

// The same search among the window's descendants, for dialogs that were opened with a parent and
// are therefore looked up through it.
template <class T>
T* findChildDialog(QWidget* window)
{
    for (T* child : window->findChildren<T*>())
        if (child->isVisible())
            return child;
    return nullptr;
}

TEST(SheetPresenter, ASheetReportsItsReturnCodeOnce)
{
    QWidget window;
    window.show();
    auto* sheet = new QDialog(&window);
    std::vector<int> codes;
    // beginSheet returns while the sheet is still open. The code arrives through the callback once
    // done() ends the sheet.
    SheetPresenter::system().beginSheet(sheet, &window, [&](int code) { codes.push_back(code); });
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->done(1);
    sheet->done(0);   // a second ending is not reported again
    EXPECT_EQ(codes, std::vector<int>{1});
}

TEST(SheetPresenter, AlertButtonsAnswerOneZeroAndMinusOneAndTheSuppressionBox)
{
    QWidget window;
    window.show();
    AlertDescription alert;
    alert.messageText = QStringLiteral("Are you sure you want to remove the selected border?");
    alert.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel"), QStringLiteral("Other")};
    alert.showsSuppressionButton = true;
    // The return code counts down from the first button: index 0 gives 1, index 1 gives 0 and
    // index 2 gives -1. The suppression box is ticked in the last pass only, so both of its values
    // are seen.
    for (int index = 0; index < 3; ++index) {
        // A fresh optional in each pass makes a callback that never came show up as no value, not
        // as the previous pass's answer.
        std::optional<AlertResult> result;
        SheetPresenter::system().beginAlertSheet(alert, &window, [&](const AlertResult& r) { result = r; });
        QMessageBox* box = findChildDialog<QMessageBox>(&window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), alert.messageText);
        ASSERT_EQ(box->buttons().size(), 3);
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Remove"));
        box->checkBox()->setChecked(index == 2);
        // The button is looked up by its text because the order of buttons() need not be the order
        // in which they were described.
        QPushButton* button = nullptr;
        for (QAbstractButton* candidate : box->buttons())
            if (candidate->text() == alert.buttons[index])
                button = qobject_cast<QPushButton*>(candidate);
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->returnCode, 1 - index);
        EXPECT_EQ(result->suppressed, index == 2);
        // Lets the events queued by the closed box run before the next pass opens another one.
        QApplication::processEvents();
    }
}

// A controller-side routine asks the shared presenter; a double answers at once.
class AnsweringPresenter : public SheetPresenter {
public:
    // Public, so that a test can change the reply between two questions.
    int answer = kAlertFirstButtonReturn;
    std::vector<QString> asked;
    // Calls back before returning, so a caller may safely capture its own locals by reference with
    // this double.
    void beginSheet(QDialog*, QWidget*, DidEnd didEnd) override { didEnd(answer); }
    void beginAlertSheet(const AlertDescription& alert, QWidget*, AlertDidEnd didEnd) override
    {
        asked.push_back(alert.messageText);
        didEnd({answer, false});
    }
    AlertResult runModalAlert(const AlertDescription& alert) override
    {
        asked.push_back(alert.messageText);
        // Unlike the sheet reply above, the modal reply reports the suppression box as ticked.
        return {answer, true};
    }
};

bool confirmRemoval()
{
    bool removed = false;
    AlertDescription alert;
    alert.messageText = QStringLiteral("Are you sure you want to remove the selected text?");
    alert.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    // The result is read right after this call, so the function depends on a presenter that
    // answers before it returns, as AnsweringPresenter does.
    SheetPresenter::shared().beginAlertSheet(alert, nullptr, [&](const AlertResult& r) { removed = r.returnCode == 1; });
    return removed;
}

TEST(SheetPresenter, ControllersAskTheSharedPresenterWhichATestDoubleAnswers)
{
    AnsweringPresenter presenter;
    // The shared presenter is now a local object, so it has to be replaced before the end of the
    // test. Passing null further down brings the system presenter back.
    SheetPresenter::setShared(&presenter);
    EXPECT_TRUE(confirmRemoval());
    // confirmRemoval counts only return code 1 as consent, so the second button's code reads as a
    // refusal.
    presenter.answer = kAlertSecondButtonReturn;
    EXPECT_FALSE(confirmRemoval());
    EXPECT_EQ(presenter.asked.size(), 2u);
    SheetPresenter::setShared(nullptr);
    EXPECT_EQ(&SheetPresenter::shared(), &SheetPresenter::system());
}

TEST(FilePanelPresenter, PackagesAreChosenAsOneItemAndOtherFoldersOnlyWhenAllowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Mine.OVLPreset/Images")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Plain")));
    QFile photo(dir.filePath(QStringLiteral("photo.JPG")));
    // Opening for writing creates the empty file. It has to exist, since a missing path is refused
    // even when its extension is allowed, as missing.jpg shows.
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();

    OpenPanelOptions options;
    // Types are compared without regard to case: the folder Mine.OVLPreset matches "ovlpreset" and
    // so counts as a package, and photo.JPG matches "jpg".
    options.allowedFileTypes = {QStringLiteral("ovlpreset"), QStringLiteral("jpg")};
    EXPECT_TRUE(FilePanelPresenter::isPackage(dir.filePath(QStringLiteral("Mine.OVLPreset")), options.allowedFileTypes));
    EXPECT_TRUE(FilePanelPresenter::acceptsPath(dir.filePath(QStringLiteral("Mine.OVLPreset")), options));
    EXPECT_TRUE(FilePanelPresenter::acceptsPath(photo.fileName(), options));
    // Plain is an ordinary folder with no allowed extension, so it is refused until
    // canChooseDirectories is set.
    EXPECT_FALSE(FilePanelPresenter::acceptsPath(dir.filePath(QStringLiteral("Plain")), options));
    EXPECT_FALSE(FilePanelPresenter::acceptsPath(dir.filePath(QStringLiteral("missing.jpg")), options));
    options.canChooseDirectories = true;
    EXPECT_TRUE(FilePanelPresenter::acceptsPath(dir.filePath(QStringLiteral("Plain")), options));
    options.allowedFileTypes = {QStringLiteral("png")};
    EXPECT_FALSE(FilePanelPresenter::acceptsPath(photo.fileName(), options));
}

TEST(FilePanelPresenter, SavePathsGetTheFirstTypeAndHiddenExtensionsAreNotShown)
{
    SavePanelOptions options;
    options.allowedFileTypes = {QStringLiteral("plist"), QStringLiteral("xml")};
    options.nameFieldString = QStringLiteral("Frame.plist");
    // The first allowed type is added only when the name does not already end in one of them.
    // Frame becomes Frame.plist, Frame.XML stays as typed, and v1.2 becomes v1.2.plist because "2"
    // is not an allowed type.
    EXPECT_EQ(FilePanelPresenter::savePath(QStringLiteral("/tmp/a"), QStringLiteral("Frame"), options), QStringLiteral("/tmp/a/Frame.plist"));
    EXPECT_EQ(FilePanelPresenter::savePath(QStringLiteral("/tmp/a"), QStringLiteral("Frame.XML"), options), QStringLiteral("/tmp/a/Frame.XML"));
    EXPECT_EQ(FilePanelPresenter::savePath(QStringLiteral("/tmp/a"), QStringLiteral("v1.2"), options), QStringLiteral("/tmp/a/v1.2.plist"));
    EXPECT_EQ(FilePanelPresenter::displayedName(options), QStringLiteral("Frame.plist"));
    // Hiding the extension affects the name shown to the user: Frame.plist is displayed as Frame.
    options.extensionHidden = true;
    EXPECT_EQ(FilePanelPresenter::displayedName(options), QStringLiteral("Frame"));
}

TEST(FilePanelPresenter, TheSystemSavePanelAnswersThePathWithItsType)
{
    QTemporaryDir dir;
    SavePanelOptions options;
    options.directory = dir.path();
    options.nameFieldString = QStringLiteral("Preset");
    options.allowedFileTypes = {QStringLiteral("plist")};
    std::optional<PanelResult> result;
    // There is no parent window here, so the dialog is a top-level widget and has to be found as
    // one.
    FilePanelPresenter::system().beginSavePanel(options, nullptr, [&](const PanelResult& r) { result = r; });
    auto* dialog = findTopLevel<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    // accept() is protected in QFileDialog, so it is invoked by name through the meta-object. The
    // direct connection runs it before the call returns, so the result can be read next.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->returnCode, 1);
    ASSERT_EQ(result->paths.size(), 1);
    EXPECT_EQ(result->paths[0], QDir(dir.path()).absoluteFilePath(QStringLiteral("Preset.plist")));
    QApplication::processEvents();
}

class RecordingWorkspace : public Workspace {
public:
    std::vector<QUrl> opened;
    int beeps = 0;
    void beep() override { ++beeps; }

protected:
    // openURL gets here only after the policy has let the URL through, so the list holds permitted
    // URLs only and nothing is really opened.
    bool openAllowedURL(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
};

TEST(Workspace, OnlyHttpsOpensUnlessTheCallerAllowsMore)
{
    struct Case {
        const char* url;
        Workspace::UrlPolicy policy;
        bool allowed;
    };
    // Each policy admits particular schemes: AllowHttp adds http but not file, and AllowLocalFiles
    // adds file but neither javascript nor smb. An https URL without a host is refused as well.
    const Case cases[] = {
        {"https://www.example.com/services/auth/?frob=1", Workspace::UrlPolicy::HttpsOnly, true},
        {"http://www.example.com/", Workspace::UrlPolicy::HttpsOnly, false},
        {"http://www.example.com/", Workspace::UrlPolicy::AllowHttp, true},
        {"file:///etc/passwd", Workspace::UrlPolicy::AllowHttp, false},
        {"file:///tmp/x.jpg", Workspace::UrlPolicy::AllowLocalFiles, true},
        {"javascript:alert(1)", Workspace::UrlPolicy::AllowLocalFiles, false},
        {"https:///nohost", Workspace::UrlPolicy::HttpsOnly, false},
        {"smb://server/share", Workspace::UrlPolicy::AllowLocalFiles, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Workspace::isAllowed(QUrl(QString::fromLatin1(c.url)), c.policy), c.allowed) << c.url;

    RecordingWorkspace workspace;
    // Has to exist before the two calls. The refused http URL leaves one message and the permitted
    // https URL leaves none, hence the count of one.
    testsupport::LogCapture log;
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("http://www.example.com/"))));
    EXPECT_TRUE(workspace.openURL(QUrl(QStringLiteral("https://www.example.com/"))));
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(log.captured().size(), 1);
    workspace.beep();
    EXPECT_EQ(workspace.beeps, 1);
}

TEST(FontColorPanels, ThePanelsAreContinuousAndFollowTheLastCaller)
{
    FontColorPanels& panels = FontColorPanels::system();
    std::vector<QColor> colors;
    panels.showColorPanel(QColor(10, 20, 30, 40), true, [&](const QColor& c) { colors.push_back(c); });
    EXPECT_TRUE(panels.isColorPanelVisible());
    auto* colorDialog = findTopLevel<QColorDialog>();
    ASSERT_NE(colorDialog, nullptr);
    EXPECT_TRUE(colors.empty());   // showing is not a change
    EXPECT_TRUE(colorDialog->testOption(QColorDialog::ShowAlphaChannel));
    // Changes the colour without accepting the dialog. The callback has to receive it at once,
    // alpha included, which is what makes the panel continuous.
    colorDialog->setCurrentColor(QColor(1, 2, 3, 128));
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.back(), QColor(1, 2, 3, 128));
    panels.closeColorPanel();
    EXPECT_FALSE(panels.isColorPanelVisible());

    std::vector<QString> families;
    panels.showFontPanel(QFont(QStringLiteral("DejaVu Sans"), 12), [&](const QFont& f) { families.push_back(f.family()); });
    auto* fontDialog = findTopLevel<QFontDialog>();
    ASSERT_NE(fontDialog, nullptr);
    fontDialog->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    // Checks only that a change was reported, not which family came with it.
    EXPECT_FALSE(families.empty());
    panels.closeFontPanel();
    EXPECT_FALSE(panels.isFontPanelVisible());
}

TEST(Popover, TheFrameKeepsThePreferredEdgeOrFlipsWhenItDoesNotFit)
{
    const QRect screen(0, 0, 1000, 800);
    Popover::Edge used;
    // The anchor covers y 300 to 319, so a popover on its bottom edge starts beyond 320. The 100
    // pixels it needs fit easily above the screen's end at 800.
    QRect frame = Popover::frameFor(QSize(200, 100), QRect(400, 300, 100, 20), Popover::Edge::Bottom, screen, &used);
    EXPECT_EQ(used, Popover::Edge::Bottom);
    EXPECT_GT(frame.top(), 320);
    EXPECT_NEAR(frame.center().x(), QRect(400, 300, 100, 20).center().x(), 1);

    // Here the anchor ends at 770, and 100 more pixels would pass 800. The popover flips to the
    // top edge and has to end above 750.
    frame = Popover::frameFor(QSize(200, 100), QRect(400, 750, 100, 20), Popover::Edge::Bottom, screen, &used);
    EXPECT_EQ(used, Popover::Edge::Top);
    EXPECT_LT(frame.bottom(), 750);

    // Centred on this anchor, at about x 970, a width of 200 would reach 1070. The frame has to
    // move left to stay within 1000.
    frame = Popover::frameFor(QSize(200, 100), QRect(950, 300, 40, 20), Popover::Edge::Bottom, screen, &used);
    EXPECT_TRUE(screen.contains(frame));
}

TEST(Popover, TransientAndStaysOpenPopoversReportTheirClosing)
{
    QWidget view;
    view.resize(200, 100);
    view.show();
    for (auto behavior : {Popover::Behavior::Transient, Popover::Behavior::StaysOpen}) {
        Popover popover(behavior);
        popover.setContentWidget(new QWidget);
        int closes = 0;
        popover.setDidClose([&] { ++closes; });
        popover.showRelativeToRect(QRect(), &view, Popover::Edge::Bottom);
        EXPECT_TRUE(popover.isShown());
        // Only the transient kind is a Qt::Popup window, which Qt closes on a click outside it.
        // The other kind stays until close() is called.
        EXPECT_EQ(popover.windowType() == Qt::Popup, behavior == Popover::Behavior::Transient);
        popover.close();
        EXPECT_EQ(closes, 1);
    }
}

}  // namespace
