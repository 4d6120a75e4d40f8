#pragma once
// Window-modal sheets and alerts behind an interface, so controllers are tested with a double that
// answers at once. Return codes follow the platform: a sheet ends with 1 for OK (QDialog::Accepted)
// and 0 otherwise; an alert's buttons, left to right as added, answer 1, 0 and −1.
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace appkit {

inline constexpr int kAlertFirstButtonReturn = 1;   // the default button
inline constexpr int kAlertSecondButtonReturn = 0;  // the alternate button
inline constexpr int kAlertThirdButtonReturn = -1;  // the other button

struct AlertDescription {
    enum class Style { Warning, Informational, Critical };
    QString messageText;
    QString informativeText;
    // At most three titles, the default first; none gives one "OK" button.
    QStringList buttons;
    Style style = Style::Warning;
    bool showsSuppressionButton = false;
    QString suppressionTitle = QStringLiteral("Do not show this message again");
};

struct AlertResult {
    int returnCode = kAlertSecondButtonReturn;
    bool suppressed = false;   // the state of the suppression box
};

class SheetPresenter {
public:
    using DidEnd = std::function<void(int returnCode)>;
    using AlertDidEnd = std::function<void(const AlertResult& result)>;

    virtual ~SheetPresenter();

    // Shows `sheet` modal to `window` (application-modal when there is no window) and calls
    // `didEnd` once with the code the sheet ends with (QDialog::done).
    virtual void beginSheet(QDialog* sheet, QWidget* window, DidEnd didEnd) = 0;
    // An alert as a sheet on `window`.
    virtual void beginAlertSheet(const AlertDescription& alert, QWidget* window, AlertDidEnd didEnd) = 0;
    // An alert run modally, answered when the user has chosen.
    virtual AlertResult runModalAlert(const AlertDescription& alert) = 0;

    // The return code of the button at `index` (0 = first) of an alert.
    static int returnCodeForButton(int index);

    static SheetPresenter& system();
    static SheetPresenter& shared();
    // nullptr restores system(). The presenter must outlive its installation.
    static void setShared(SheetPresenter* presenter);
};

}  // namespace appkit
