#pragma once
// A target that records the messages the controls send it, and a model with the keys they bind.
#include "appkit/widgets/FontColorPanels.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class ControlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList messages;
    // The model's value when each action arrived (to check the write comes first).
    QList<QVariant> modelValueAtAction;
    QObject* model = nullptr;
    const char* modelKey = "value";

public Q_SLOTS:
    void willStartLiveUpdate(QObject*) { messages << QStringLiteral("willStart"); }
    void didEndLiveUpdate(QObject*) { messages << QStringLiteral("didEnd"); }
    void changed(QObject*);
    void doubleClicked(QObject*) { messages << QStringLiteral("double"); }
    void info(QObject*) { messages << QStringLiteral("info"); }
};

// A target that answers only the action, not the live-update messages.
class ActionOnlyTarget : public QObject {
    Q_OBJECT
public:
    int actions = 0;
public Q_SLOTS:
    void changed(QObject*) { ++actions; }
};

class ControlModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QVariant limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(bool flag READ flag WRITE setFlag NOTIFY flagChanged)
    Q_PROPERTY(QVariant state READ state WRITE setState NOTIFY stateChanged)
public:
    QVariant value() const { return m_value; }
    void setValue(const QVariant& v) { m_value = v; Q_EMIT valueChanged(); }
    QVariant limit() const { return m_limit; }
    void setLimit(const QVariant& v) { m_limit = v; Q_EMIT limitChanged(); }
    bool flag() const { return m_flag; }
    void setFlag(bool v) { m_flag = v; Q_EMIT flagChanged(); }
    QVariant state() const { return m_state; }
    void setState(const QVariant& v) { m_state = v; Q_EMIT stateChanged(); }

Q_SIGNALS:
    void valueChanged();
    void limitChanged();
    void flagChanged();
    void stateChanged();

private:
    QVariant m_value = 0.0;
    QVariant m_limit = 0.0;
    bool m_flag = false;
    QVariant m_state;
};

// The shared font and colour panels as a double: each remembers what it was shown with and lets a
// test choose a font or a colour as the user would.
class FakeColorPanels : public appkit::FontColorPanels {
public:
    void showFontPanel(const QFont& font, FontChanged changed) override
    {
        shownFont = font;
        fontVisible = true;
        m_fontChanged = std::move(changed);
    }
    void closeFontPanel() override
    {
        fontVisible = false;
        m_fontChanged = nullptr;
    }
    bool isFontPanelVisible() const override { return fontVisible; }
    void chooseFont(const QFont& font)
    {
        if (m_fontChanged)
            m_fontChanged(font);
    }
    void showColorPanel(const QColor& color, bool alpha, ColorChanged changed) override
    {
        shownColor = color;
        showsAlpha = alpha;
        visible = true;
        ++shows;
        m_changed = std::move(changed);
    }
    void closeColorPanel() override
    {
        visible = false;
        m_changed = nullptr;
    }
    bool isColorPanelVisible() const override { return visible; }
    void choose(const QColor& color)
    {
        if (m_changed)
            m_changed(color);
    }

    QColor shownColor;
    bool showsAlpha = false;
    bool visible = false;
    int shows = 0;
    QFont shownFont;
    bool fontVisible = false;

private:
    ColorChanged m_changed;
    FontChanged m_fontChanged;
};
