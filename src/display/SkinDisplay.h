#pragma once

// The beat display: a 600 x 600 picture that steps through twelve frames per
// beat. It holds a skin's pictures in memory and, on each tick, copies only the
// part of a frame that changes for the four skins it knows by name.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>
#include <future>
#include <optional>

namespace velmora {

// What DrawRadar reads from the rest of the main window at the moment it runs.
struct DrawState
{
    bool textOnly = false;   // the TextOnly item of the mode menu is checked
    bool syncClient = false; // PlayMode is 2: following a sync server
    // Only the "metronome" skin reads these: the counter captions as they stand
    // and the beats-per-bar value (Up).
    QString barText;
    QString beatText;
    int beatsPerBar = 4;
};

struct SkinLoadResult
{
    bool loaded = false;
    // Where the counter panel goes, relative to the display's top edge; empty
    // when the counter stays where it is (load failed, or a skin without a
    // place of its own). The caller skips this while text-only mode is on.
    std::optional<int> counterTop;
};

class SkinDisplay : public QObject
{
    Q_OBJECT

public:
    static constexpr int Size = 600;
    static constexpr int Frames = 12;

    // appFolder is the folder that holds "skins" (the executable's folder).
    explicit SkinDisplay(QString appFolder, QObject* parent = nullptr);
    ~SkinDisplay() override;

    // The display's side in pixels on screen (600 unless the screen asks for a
    // larger one). Skins are drawn for 600 x 600; their pictures are scaled
    // smoothly once, when a skin loads (the frames on a thread of their own,
    // which the first drawing waits for), and every region copy is scaled
    // with them. Takes effect at the next LoadSkin.
    void setDisplaySize(int pixels);
    int displaySize() const { return m_size; }

    // Reads skins/<name>/<name>0..11.bmp, <name>.bmp and, for "metronome",
    // metronome12.bmp. Stops silently at the first file that is missing or not
    // a picture: pictures read before it are kept, the rest stay as they were,
    // the display is left alone and the skin name does not change.
    // counterHeight is the counter panel's height (on screen), for centring it
    // on "radar"; the place returned is in display pixels.
    // Centring the display on the screen beforehand, and leaving the counter
    // alone while text-only mode is on, are the window's part.
    SkinLoadResult LoadSkin(const QString& name, int counterHeight);

    // Shows position `frame` (0..11) of the current beat.
    void DrawRadar(unsigned frame, const DrawState& state);

    // Copies the whole blank picture onto the display.
    void BlankRadar();

    int LastDrawnTick() const { return m_lastDrawnTick; }
    // The sync client records the position it has caught up with.
    void setLastDrawnTick(int tick) { m_lastDrawnTick = tick; }

    const QString& currentSkin() const { return m_skinName; }
    // The window paints from this reference; holding a copy of it would make
    // every tick copy the whole picture before drawing (implicit sharing).
    const QImage& image() const { return m_display; }

    // Counter place for a skin name (exact, case-sensitive), relative to the
    // display's top; empty for names without one.
    static std::optional<int> counterTopFor(const QString& name, int counterHeight);

signals:
    // The part of image() that changed; the widget repaints just that.
    void changed(const QRect& rect);

private:
    enum class Skin
    {
        Radar,
        Infinity,
        Ball,
        Metronome,
        Other
    };
    static Skin kindOf(const QString& name);
    // A skin picture at the skin's size; null when it cannot be read.
    static QImage readPicture(const QString& path);
    QImage toDisplaySize(const QImage& picture) const;
    // Waits until the frames of the last load are scaled.
    void finishScaling();
    void copy(const QImage& from, const QRect& skinRect);
    void copyOnScreen(const QImage& from, const QRect& displayRect);
    // A whole frame: copies and repaints only where frames can differ.
    void copyWhole(const QImage& from);
    // A rectangle of the 600 x 600 skin in display pixels, rounded outwards.
    QRect onScreen(const QRect& skinRect) const;
    // Where any frame differs from the blank picture, in display pixels.
    QRect differingArea() const;

    QString m_appFolder;
    int m_size = Size;
    QString m_skinName = QStringLiteral("radar");
    Skin m_skin = Skin::Radar;
    int m_lastDrawnTick = -1;
    std::array<QImage, Frames + 1> m_frames; // 12 is the metronome's backward end
    QImage m_blank;
    QImage m_display;
    // A copy of a whole frame changes nothing outside this rectangle, so only
    // it is repainted (found once per skin load).
    QRect m_moving;
    // Scales the frames and finds m_moving after a load; nothing else reads or
    // writes either until it has finished.
    std::future<void> m_scaling;
};

} // namespace velmora
