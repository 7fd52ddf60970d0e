#include "SkinDisplay.h"

#include "BitmapFile.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

constexpr QRect UpperLeft(0, 0, 300, 300);
constexpr QRect UpperRight(300, 0, 300, 300);
constexpr QRect LowerRight(300, 300, 300, 300);
constexpr QRect LowerLeft(0, 300, 300, 300);
constexpr QRect Whole(0, 0, SkinDisplay::Size, SkinDisplay::Size);

// Radar: the quadrant the beam has just left goes back to the blank picture on
// the first tick in the next one, so only one quadrant ever shows light.
struct RadarStep
{
    QRect reset; // empty: no reset on this tick
    QRect copy;
};
constexpr std::array<RadarStep, SkinDisplay::Frames> RadarSteps{{
    {QRect(), UpperLeft},
    {UpperLeft, UpperRight},
    {QRect(), UpperRight},
    {QRect(), UpperRight},
    {UpperRight, LowerRight},
    {QRect(), LowerRight},
    {QRect(), LowerRight},
    {LowerRight, LowerLeft},
    {QRect(), LowerLeft},
    {QRect(), LowerLeft},
    {LowerLeft, UpperLeft},
    {QRect(), UpperLeft},
}};

// Infinity never touches the top 100 rows; its loops live in one half each.
constexpr QRect InfinityWide(0, 100, 600, 500);
constexpr QRect InfinityRight(300, 100, 300, 500);
constexpr QRect InfinityLeft(0, 100, 300, 500);

constexpr QRect infinityRegion(unsigned frame)
{
    if (frame <= 1 || frame == 6) return InfinityWide;
    return frame <= 5 ? InfinityRight : InfinityLeft;
}

// Ball: the floor block around the impact, then the strip the ball flies in.
constexpr QRect BallBlock(100, 300, 400, 300);
constexpr QRect BallStrip(220, 0, 180, 600);

// A caption that is not a number counts as 0, so a half-typed or empty counter
// cannot stop the animation.
int numberIn(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QImage blackPicture(int size = SkinDisplay::Size)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

} // namespace

SkinDisplay::SkinDisplay(QString appFolder, QObject* parent)
    : QObject(parent), m_appFolder(std::move(appFolder)), m_blank(blackPicture()),
      m_display(blackPicture())
{
    // Until a skin loads, every frame is the one black picture (shared, never
    // written: frames are only ever replaced whole).
    m_frames.fill(m_blank);
}

SkinDisplay::Skin SkinDisplay::kindOf(const QString& name)
{
    // Exact comparison on purpose: "Radar" is some other skin and gets whole
    // frames.
    if (name == QLatin1String("radar")) return Skin::Radar;
    if (name == QLatin1String("infinity")) return Skin::Infinity;
    if (name == QLatin1String("ball")) return Skin::Ball;
    if (name == QLatin1String("metronome")) return Skin::Metronome;
    return Skin::Other;
}

SkinDisplay::~SkinDisplay()
{
    finishScaling();
}

void SkinDisplay::setDisplaySize(int pixels)
{
    finishScaling();
    if (pixels == m_size || pixels <= 0) return;
    m_size = pixels;
    m_display = blackPicture(m_size);
    m_blank = blackPicture(m_size);
    m_frames.fill(m_blank);
}

QRect SkinDisplay::differingArea() const
{
    int left = m_size, top = m_size, right = -1, bottom = -1;
    const int frames = m_skin == Skin::Metronome ? Frames + 1 : Frames;
    for (int f = 0; f < frames; ++f) {
        const QImage& frame = m_frames[std::size_t(f)];
        for (int y = 0; y < m_size; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(m_blank.constScanLine(y));
            if (std::memcmp(a, b, std::size_t(m_size) * 4) == 0) continue;
            int x0 = 0;
            while (a[x0] == b[x0]) ++x0;
            int x1 = m_size - 1;
            while (a[x1] == b[x1]) --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect SkinDisplay::onScreen(const QRect& r) const
{
    if (m_size == Size) return r;
    const double s = double(m_size) / Size;
    const int left = int(std::floor(r.left() * s));
    const int top = int(std::floor(r.top() * s));
    const int right = std::min(m_size, int(std::ceil((r.right() + 1) * s)));
    const int bottom = std::min(m_size, int(std::ceil((r.bottom() + 1) * s)));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

std::optional<int> SkinDisplay::counterTopFor(const QString& name, int counterHeight)
{
    switch (kindOf(name)) {
    case Skin::Radar:
        return (Size - counterHeight) / 2;
    case Skin::Infinity:
        return 400;
    case Skin::Ball:
        return 10;
    case Skin::Metronome:
        return 420;
    case Skin::Other:
        break;
    }
    return std::nullopt;
}

QImage SkinDisplay::readPicture(const QString& path)
{
    QImage img = readBitmap(path);
    if (img.isNull() || img.size() == QSize(Size, Size)) return img;
    // Region copies work in 600 x 600 coordinates; a picture of another size
    // is placed at the top-left of a black one rather than read out of range.
    QImage fitted = blackPicture();
    QPainter p(&fitted);
    p.drawImage(0, 0, img);
    p.end();
    return fitted;
}

QImage SkinDisplay::toDisplaySize(const QImage& picture) const
{
    if (m_size == Size) return picture;
    return picture.scaled(m_size, m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

void SkinDisplay::finishScaling()
{
    if (m_scaling.valid()) m_scaling.get();
}

SkinLoadResult SkinDisplay::LoadSkin(const QString& name, int counterHeight)
{
    finishScaling();
    const QString folder = m_appFolder + QStringLiteral("/skins/") + name + QLatin1Char('/');
    const bool metronome = kindOf(name) == Skin::Metronome;

    // The files in their order, with the picture each one replaces.
    std::vector<std::pair<QString, QImage*>> files;
    for (int i = 0; i < Frames; ++i)
        files.emplace_back(folder + name + QString::number(i) + QStringLiteral(".bmp"),
                           &m_frames[std::size_t(i)]);
    files.emplace_back(folder + name + QStringLiteral(".bmp"), &m_blank);
    if (metronome)
        files.emplace_back(folder + QStringLiteral("metronome12.bmp"), &m_frames[Frames]);

    std::vector<QImage> read;
    for (const auto& [path, target] : files) {
        QImage picture = readPicture(path);
        if (picture.isNull()) {
            // A failure stops here: the pictures read before it replace the
            // old ones, the later ones stay. What such a mix shows is not
            // known ahead, so whole copies repaint everything.
            for (std::size_t i = 0; i < read.size(); ++i)
                *files[i].second = toDisplaySize(read[i]);
            m_moving = QRect(0, 0, m_size, m_size);
            return {};
        }
        read.push_back(std::move(picture));
    }

    m_skinName = name;
    m_skin = kindOf(name);
    // The blank picture is what the display shows now. The frames are only
    // drawn once the clock runs: they are scaled to the display (when it is
    // larger than the skin) and compared with the blank picture on a thread of
    // their own meanwhile, and the first drawing waits for it.
    m_blank = toDisplaySize(read[Frames]);
    std::vector<QImage> frames(read.begin(), read.begin() + Frames);
    if (metronome) frames.push_back(read.back());
    read.clear();
    auto scaleFrames = [this, frames = std::move(frames)] {
        for (std::size_t i = 0; i < frames.size(); ++i)
            m_frames[i] = toDisplaySize(frames[i]);
        m_moving = differingArea();
    };
    m_scaling = std::async(std::launch::async, std::move(scaleFrames));

    BlankRadar();
    std::optional<int> top = counterTopFor(name, counterHeight);
    if (top && m_size != Size) {
        top = m_skin == Skin::Radar ? (m_size - counterHeight) / 2
                                    : int(std::lround(*top * double(m_size) / Size));
    }
    return {true, top};
}

void SkinDisplay::copy(const QImage& from, const QRect& skinRect)
{
    copyOnScreen(from, onScreen(skinRect));
}

void SkinDisplay::copyOnScreen(const QImage& from, const QRect& r)
{
    // Straight row copies: both pictures are RGB32 of the same size, and this
    // runs twelve times a beat.
    const qsizetype bytes = qsizetype(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(m_display.scanLine(y) + r.left() * 4, from.constScanLine(y) + r.left() * 4,
                    std::size_t(bytes));
}

void SkinDisplay::copyWhole(const QImage& from)
{
    // Outside m_moving every frame is the blank picture, and so is the
    // display (a load blanks it, and every copy since brought the same
    // pixels there): copying the rest would change nothing.
    copyOnScreen(from, m_moving);
    emit changed(m_moving);
}

void SkinDisplay::DrawRadar(unsigned frame, const DrawState& state)
{
    m_lastDrawnTick = int(frame);
    if (state.textOnly) return;
    finishScaling();
    // Callers pass a tick count modulo 12; anything else would index past the
    // frames, so it is folded back into the beat.
    frame %= Frames;

    if (state.syncClient) {
        copyWhole(m_frames[frame]);
        return;
    }

    QRect changedRect;
    switch (m_skin) {
    case Skin::Radar: {
        const RadarStep& step = RadarSteps[frame];
        if (!step.reset.isNull()) {
            copy(m_blank, step.reset);
            changedRect = step.reset;
        }
        copy(m_frames[frame], step.copy);
        changedRect |= step.copy;
        break;
    }
    case Skin::Infinity:
        changedRect = infinityRegion(frame);
        copy(m_frames[frame], changedRect);
        break;
    case Skin::Ball:
        changedRect = frame <= 1 ? BallBlock : BallStrip;
        copy(m_frames[frame], changedRect);
        break;
    case Skin::Metronome: {
        // The pendulum swings one way per beat: K counts beats from bar 0, and
        // on odd beats the frames run backwards from the far end (frame 12).
        // With an odd number of beats per bar the direction carries on across
        // the bar line.
        const long long k =
            numberIn(state.beatText) + (long long)numberIn(state.barText) * state.beatsPerBar;
        const unsigned shown = k % 2 == 0 ? frame : Frames - frame;
        copyWhole(m_frames[shown]);
        return;
    }
    case Skin::Other:
        copyWhole(m_frames[frame]);
        return;
    }
    emit changed(onScreen(changedRect));
}

void SkinDisplay::BlankRadar()
{
    copy(m_blank, Whole);
    emit changed(onScreen(Whole));
}

} // namespace velmora
