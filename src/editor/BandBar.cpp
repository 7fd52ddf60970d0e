/*
 * Draws the shared background of a vertical stack of band widgets: a tiled picture from the
 * runtime folder, or a flat dark fill when it cannot be loaded, plus a thin line above every band
 * after the first and one along the bottom edge. addBand records a band for that painting and adds
 * it to the layout.
 */
#include "BandBar.h"

#include "Artwork.h"

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QColor FlatField(0x13, 0x1B, 0x13);
const QColor BandLine(0x2E, 0x52, 0x2E);

} // namespace

BandBar::BandBar(const QString& runtimeDir, QWidget* parent)
    : QWidget(parent),
      m_tile(QDir(runtimeDir)
                 .filePath(QString::fromLatin1(artwork::BandTileFile.data(),
                                               qsizetype(artwork::BandTileFile.size()))))
{
    setObjectName(QStringLiteral("CoolBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1); // room for the line between bands
}

void BandBar::addBand(QWidget* band)
{
    // Left unfilled so the bar's tile shows through the band.
    band->setAutoFillBackground(false);
    m_bands.append(band);
    static_cast<QVBoxLayout*>(layout())->addWidget(band);
}

void BandBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_tile.isNull())
        p.fillRect(rect(), FlatField);
    else
        p.drawTiledPixmap(rect(), m_tile);
    p.setPen(BandLine);
    for (qsizetype i = 1; i < m_bands.size(); ++i) {
        // The layout's one-pixel spacing leaves the row just above each later band empty, so the
        // line sits in that gap.
        const int y = m_bands.at(i)->geometry().top() - 1;
        p.drawLine(0, y, width(), y);
    }
    p.drawLine(0, height() - 1, width(), height() - 1);
}

QFont editorFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    return font;
}

} // namespace velmora
