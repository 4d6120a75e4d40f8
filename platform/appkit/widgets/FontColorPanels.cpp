/*
 * Provides the process's font and colour panels on top of Qt's dialogs. Each dialog is created on
 * first show and then hidden and shown again, with a single connection that forwards changes to
 * whatever handler is stored at that moment. Showing a panel swaps the stored handler, and closing
 * it through the interface clears it. shared() picks an installed replacement or else the Qt
 * panels.
 */
#include "appkit/widgets/FontColorPanels.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPointer>

#include <atomic>

namespace appkit {

namespace {

// One non-modal font dialog and one colour dialog for the process, made when first shown.
class SystemFontColorPanels : public FontColorPanels {
public:
    void showFontPanel(const QFont& font, FontChanged changed) override
    {
        if (!m_fontDialog) {
            m_fontDialog = new QFontDialog();
            // Without buttons there is nothing to confirm, so changes are reported as they happen.
            m_fontDialog->setOption(QFontDialog::NoButtons);
            m_fontDialog->setOption(QFontDialog::DontUseNativeDialog);
            m_fontDialog->setAttribute(Qt::WA_DeleteOnClose, false);
            // The lambda reads m_fontChanged at each signal, so a new handler needs no new
            // connection.
            QObject::connect(m_fontDialog, &QFontDialog::currentFontChanged, m_fontDialog, [this](const QFont& current) {
                if (m_fontChanged)
                    m_fontChanged(current);
            });
        }
        m_fontChanged = nullptr;   // setting the panel's font is not a change made by the user
        m_fontDialog->setCurrentFont(font);
        m_fontChanged = std::move(changed);
        m_fontDialog->show();
        // A panel that is already open may lie behind other windows, and show() alone would leave
        // it there.
        m_fontDialog->raise();
    }
    void closeFontPanel() override
    {
        if (m_fontDialog)
            m_fontDialog->hide();
        m_fontChanged = nullptr;
    }
    bool isFontPanelVisible() const override { return m_fontDialog && m_fontDialog->isVisible(); }

    void showColorPanel(const QColor& color, bool showsAlpha, ColorChanged changed) override
    {
        if (!m_colorDialog) {
            m_colorDialog = new QColorDialog();
            m_colorDialog->setOption(QColorDialog::NoButtons);
            m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
            QObject::connect(m_colorDialog, &QColorDialog::currentColorChanged, m_colorDialog, [this](const QColor& current) {
                if (m_colorChanged)
                    m_colorChanged(current);
            });
        }
        // setCurrentColor can emit currentColorChanged, and the old handler would take the new
        // control's colour for a user's change.
        m_colorChanged = nullptr;
        m_colorDialog->setOption(QColorDialog::ShowAlphaChannel, showsAlpha);
        m_colorDialog->setCurrentColor(color);
        m_colorChanged = std::move(changed);
        m_colorDialog->show();
        m_colorDialog->raise();
    }
    void closeColorPanel() override
    {
        if (m_colorDialog)
            m_colorDialog->hide();
        m_colorChanged = nullptr;
    }
    bool isColorPanelVisible() const override { return m_colorDialog && m_colorDialog->isVisible(); }

private:
    // Guarded pointers: if a dialog is destroyed elsewhere, its pointer becomes null and the next
    // show creates a new one.
    QPointer<QFontDialog> m_fontDialog;
    QPointer<QColorDialog> m_colorDialog;
    FontChanged m_fontChanged;
    ColorChanged m_colorChanged;
};

std::atomic<FontColorPanels*> g_shared{nullptr};

}  // namespace

FontColorPanels::~FontColorPanels() = default;

FontColorPanels& FontColorPanels::system()
{
    static SystemFontColorPanels panels;
    return panels;
}

FontColorPanels& FontColorPanels::shared()
{
    FontColorPanels* panels = g_shared.load();
    return panels ? *panels : system();
}

void FontColorPanels::setShared(FontColorPanels* panels)
{
    g_shared.store(panels);
}

}  // namespace appkit
