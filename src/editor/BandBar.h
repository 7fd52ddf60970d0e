#pragma once

#include <QPixmap>
#include <QWidget>

namespace velmora {

// The band bar of the song editor and its dialogs: a strip drawn over the tiled
// staff picture, holding its bands (the editor has two, the dialogs one) one
// above the other with a fine line between them. The bands themselves are
// ordinary widgets with transparent backgrounds.
class BandBar : public QWidget
{
    Q_OBJECT
public:
    // runtimeDir: where images/ lies. Without the picture the bar is a flat
    // dark field, so the controls on it stay legible.
    explicit BandBar(const QString& runtimeDir, QWidget* parent = nullptr);

    void addBand(QWidget* band);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_tile;
    QList<QWidget*> m_bands;
};

// The dialogs' and the editor's common font: Tahoma 8 points, or the system's
// sans face where Tahoma is missing.
QFont editorFont();

} // namespace velmora
