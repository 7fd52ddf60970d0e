#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>

class QLabel;
class QWidget;

namespace velmora {

class LiveSettings;

// The lyric line (LyricsLabel) at the bottom of the main window, or filling the
// screen in the text-only mode. It takes its font, colour and fitting rules
// from the live settings and follows their changes.
class LyricsLine : public QObject
{
    Q_OBJECT
public:
    LyricsLine(LiveSettings& settings, QWidget* window);

    QLabel* label() const { return m_label; }
    QFont font() const { return m_font; }
    QColor color() const { return m_color; }

    void setText(const QString& text);
    // Lowers the size one point at a time until the line fits the screen (when
    // the settings say so).
    void AutoSizeLyrics(const QFont& measureFont, int screenWidth);

    // Outside the text-only mode: full width, two lines of the font size high,
    // at the window's bottom.
    void placeAtBottom(int windowHeight, int screenWidth);
    void setTextOnly(bool on, const QRect& textOnlyRect, int windowHeight, int screenWidth);
    bool textOnly() const { return m_textOnly; }
    // The text-only rectangle follows the controls as they hide and show.
    void setTextOnlyRect(const QRect& rect);

private:
    void applyFont(const QFont& font, const QColor& color);
    void applyDoubleFont(bool on);

    LiveSettings& m_settings;
    QWidget* m_window;
    QLabel* m_label;
    QFont m_font;
    QColor m_color;
    bool m_textOnly = false;
};

} // namespace velmora
