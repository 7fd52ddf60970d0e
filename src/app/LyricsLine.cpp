/*
 * Keeps one lyric label in step with the live settings. m_font holds the configured size, while
 * the label's own font may carry an auto-fitted or text-only size, so every resize starts again
 * from m_font's point size rather than the label's. m_textOnly, set only by setTextOnly, decides
 * which placement and size rules apply.
 */
#include "LyricsLine.h"

#include "DisplayLayout.h"
#include "LiveSettings.h"

#include <QLabel>
#include <QWidget>

namespace velmora {

LyricsLine::LyricsLine(LiveSettings& settings, QWidget* window)
    : QObject(window), m_settings(settings), m_window(window)
{
    // The welcome stays until the clock's first lyric replaces it; the main window also copies it
    // into the beat state, so the label must hold it from here on.
    m_label = new QLabel(QStringLiteral("Welcome to Velmora"), window);
    m_label->setObjectName(QStringLiteral("LyricsLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText); // an ampersand is shown as itself
    m_label->setWordWrap(false);
    // Clicks pass through the label to the display and controls beneath it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A starting place only; the main window's start-up calls placeAtBottom with the screen's
    // size.
    m_label->setGeometry(0, 499, 800, 45);
    applyFont(settings.lyricsFont(), settings.lyricsColor());

    connect(&settings, &LiveSettings::lyricsFontChanged, this, [this](const QFont& f, const QColor& c) {
        applyFont(f, c);
        // In the text-only mode the line fills the screen and keeps its place.
        if (!m_textOnly) placeAtBottom(m_window->height(), m_label->width());
    });
    // The doubling matters only in the text-only mode; setTextOnly reads the setting afresh when
    // that mode starts.
    connect(&settings, &LiveSettings::doubleFontChanged, this, &LyricsLine::applyDoubleFont);
}

void LyricsLine::applyFont(const QFont& font, const QColor& color)
{
    m_font = font;
    m_color = color;
    m_label->setFont(font);
    // The colour goes through the style sheet, with a transparent background so the display shows
    // behind the text.
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

void LyricsLine::applyDoubleFont(bool on)
{
    // The size is computed from the configured size, so toggling twice returns to the same size
    // instead of compounding.
    if (!m_textOnly) return;
    QFont f = m_label->font();
    f.setPointSize(textOnlyFontSize(m_font.pointSize(), on));
    m_label->setFont(f);
}

void LyricsLine::setText(const QString& text)
{
    m_label->setText(text);
}

void LyricsLine::AutoSizeLyrics(const QFont& measureFont, int screenWidth)
{
    // Measured in the window's own face; only the size comes from the lyric font.
    const int size = velmora::AutoSizeLyrics(m_label->text(), measureFont, m_font.pointSize(),
                                             m_settings.autoReduce(), screenWidth);
    // Only the size is replaced; the label keeps the lyric font's face and style.
    QFont f = m_label->font();
    f.setPointSize(size);
    m_label->setFont(f);
}

void LyricsLine::placeAtBottom(int windowHeight, int screenWidth)
{
    m_label->setGeometry(normalLyricsRect(windowHeight, screenWidth, m_font.pointSize()));
}

void LyricsLine::setTextOnly(bool on, const QRect& textOnlyRect, int windowHeight,
                             int screenWidth)
{
    m_textOnly = on;
    QFont f = m_label->font();
    f.setPointSize(on ? textOnlyFontSize(m_font.pointSize(), m_settings.doubleFont())
                      : m_font.pointSize());
    m_label->setFont(f);
    m_label->setWordWrap(on);
    if (on)
        m_label->setGeometry(textOnlyRect);
    else
        placeAtBottom(windowHeight, screenWidth);
}

void LyricsLine::setTextOnlyRect(const QRect& rect)
{
    // Outside the text-only mode the rectangle is ignored, so the bottom line keeps its place as
    // the controls hide or show.
    if (m_textOnly) m_label->setGeometry(rect);
}

} // namespace velmora
