#include "SettingsUnit.h"

#include "Artwork.h"
#include "LyricsFontDialog.h"
#include "PercussionTable.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>

using velmora::PercussionTable;
using velmora::SettingsValues;
namespace artwork = velmora::artwork;

namespace {

using velmora::MaxVolume;
constexpr quint32 TestDuration = 100; // one second in generator ticks
constexpr quint32 TestLoops = 3;

QString toQString(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

TSettingsForm::TSettingsForm(velmora::SettingsStore& store, velmora::LiveSettings& live,
                             velmora::SettingsHost& host, velmora::SettingsMidi& midi,
                             const QString& runtimeDir, QWidget* parent)
    : QDialog(parent), m_store(store), m_live(live), m_host(host), m_midi(midi),
      m_runtimeDir(runtimeDir), m_pendingSkin(QStringLiteral("radar"))
{
    buildControls();
    FormCreate();
}

TSettingsForm::~TSettingsForm()
{
    // Exit is the one time the settings are written.
    if (!m_saved) SaveSettings();
}

void TSettingsForm::FormCreate()
{
    m_host.showSplashText(tr("Loading settings..."));
    fillDevices();
    LoadSettings();
    pruneSkins();
    refreshDeviceNames(); // the first run's search has tried the devices
}

void TSettingsForm::fillDevices()
{
    // List position and device identifier are the same number.
    const int count = m_midi.deviceCount();
    for (int id = 0; id < count; ++id)
        m_devicesBox->addItem(m_midi.deviceName(id));
}

void TSettingsForm::refreshDeviceNames()
{
    for (int id = 0; id < m_devicesBox->count(); ++id)
        m_devicesBox->setItemText(id, m_midi.deviceName(id));
}

void TSettingsForm::LoadSettings()
{
    const SettingsValues v = m_store.load();

    // The store only overrides the lyrics font the dialog starts with.
    QFont font = m_live.lyricsFont();
    font.setFamily(v.fontName);
    font.setPointSize(v.fontSize);
    if (v.fontStyle) velmora::applyFontStyleBits(font, *v.fontStyle);
    // The lyric line takes the font and its place at the bottom from here.
    m_live.setLyricsFont(font, velmora::colorFromBgr(v.fontColor));
    showFontOnButton();

    m_autoReduce->setChecked(v.autoReduce);
    m_tipsBox->setChecked(v.showTips);

    if (v.device) {
        // A position the list does not hold selects nothing, and the generator
        // goes to the system's default device (−1).
        const int position = *v.device;
        m_devicesBox->setCurrentIndex(position >= 0 && position < m_devicesBox->count() ? position
                                                                                        : -1);
        DevicesBoxChange();
    } else {
        selectDeviceBySearch();
    }

    if (v.instrument) {
        const int position = *v.instrument;
        if (PercussionTable::valueOf(position)) {
            m_instrumentsBox->setCurrentIndex(position);
            InstrumentsBoxChange();
        } else {
            m_instrumentsBox->setCurrentIndex(-1);
        }
    } else {
        // The generator already starts on this sound; it is not told again.
        m_instrumentsBox->setCurrentIndex(PercussionTable::DefaultPosition);
    }

    m_autoHide->setChecked(v.autoHide);

    // The sliders clamp a stored position to 0..100; the volumes follow the
    // clamped position, whether or not the position changed.
    {
        const QSignalBlocker blockBeat(m_beatVol);
        const QSignalBlocker blockBar(m_barVol);
        m_beatVol->setValue(v.beatVolume);
        m_barVol->setValue(v.barVolume);
    }
    BeatVolChange();

    m_host.showSplashText(tr("Loading skin..."));
    // The stored text goes to the loader as it stands, even when it names no
    // entry of the list.
    m_host.LoadSkin(v.skin);
    int entry = -1;
    for (int i = 0; i < m_skinBox->count(); ++i) {
        if (m_skinBox->itemText(i).toLower() == v.skin) {
            entry = i;
            break;
        }
    }
    m_skinBox->setCurrentIndex(entry);
    SkinBoxChange();

    m_doubleBox->setChecked(v.doubleFont);
    m_linkBox->setChecked(v.linkEnabled);
}

void TSettingsForm::selectDeviceBySearch()
{
    // First run: take the first device that can be opened now, trying each
    // once.
    const int count = m_devicesBox->count();
    for (int position = 0; position < count; ++position) {
        m_devicesBox->setCurrentIndex(position);
        DevicesBoxChange();
        if (m_midi.MidiAvailable()) return;
    }
    m_devicesBox->setCurrentIndex(-1);
    DevicesBoxChange();
}

void TSettingsForm::pruneSkins()
{
    // Offer only the skins whose folder exists beside the executable. Skin
    // folders carry the lower-case skin name, and Linux file names are
    // case-sensitive, so the entry's text is lowered before looking.
    const QDir skins(velmora::runtimeFile(m_runtimeDir, artwork::SkinsFolder));
    bool removedSelected = false;
    for (int i = 0; i < m_skinBox->count();) {
        if (QFileInfo(skins.filePath(m_skinBox->itemText(i).toLower())).isDir()) {
            ++i;
            continue;
        }
        removedSelected = removedSelected || i == m_skinBox->currentIndex();
        const QSignalBlocker block(m_skinBox);
        m_skinBox->removeItem(i);
    }
    // QComboBox moves the selection to a neighbour when the selected entry
    // goes; the list must rather show that the stored skin is not offered.
    if (removedSelected) {
        m_skinBox->setCurrentIndex(-1);
        SkinBoxChange();
    }
}

bool TSettingsForm::SaveSettings()
{
    m_saved = true;
    if (const auto error = m_store.save(currentValues())) {
        m_host.reportError(*error);
        return false;
    }
    return true;
}

SettingsValues TSettingsForm::currentValues() const
{
    SettingsValues v;
    const QFont font = m_live.lyricsFont();
    v.fontName = font.family();
    v.fontSize = font.pointSize();
    v.fontColor = velmora::bgrFromColor(m_live.lyricsColor());
    v.fontStyle = velmora::fontStyleBits(font);
    v.autoReduce = m_autoReduce->isChecked();
    v.showTips = m_tipsBox->isChecked();
    v.device = m_devicesBox->currentIndex();
    v.instrument = m_instrumentsBox->currentIndex();
    v.autoHide = m_autoHide->isChecked();
    v.beatVolume = m_beatVol->value();
    v.barVolume = m_barVol->value();
    // The skin in use, not the one chosen in the list and never confirmed.
    v.skin = m_host.currentSkinName();
    v.doubleFont = m_doubleBox->isChecked();
    v.linkEnabled = m_live.linkEnabled();
    return v;
}

int TSettingsForm::InstrumentPosition() const
{
    return m_instrumentsBox->currentIndex();
}

void TSettingsForm::SetShowTips(bool show)
{
    m_live.setShowTips(show);
}

void TSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system (a restore after
    // minimizing); only showing the dialog from code opens it.
    if (!event->spontaneous()) FormShow();
}

void TSettingsForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // OK, the close box and Escape all end in a non-spontaneous hide.
    if (!event->spontaneous()) FormClose();
}

bool TSettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_standardLabel)
            StandardLabelClick();
        else if (watched == m_extremeLabel)
            ExtremeLabelClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TSettingsForm::FormShow()
{
    refreshDeviceNames();
    m_host.setMainWindowEnabled(false);
    m_devicesBox->setFocus();
}

void TSettingsForm::FormClose()
{
    m_host.setMainWindowEnabled(true);
}

void TSettingsForm::CloseButtonClick()
{
    if (m_pendingSkin != m_host.currentSkinName()) m_host.LoadSkin(m_pendingSkin);
    accept();
}

void TSettingsForm::DevicesBoxChange()
{
    m_midi.SetDevice(m_devicesBox->currentIndex());
}

void TSettingsForm::InstrumentsBoxChange()
{
    if (const auto value = PercussionTable::valueOf(m_instrumentsBox->currentIndex())) {
        m_live.setInstrumentCode(*value);
        m_midi.SetInstrument(*value);
    }
}

void TSettingsForm::BeatVolChange()
{
    m_live.setVolumes(velmora::volumeOfPosition(m_beatVol->value()),
                      velmora::volumeOfPosition(m_barVol->value()));
}

QString TSettingsForm::midiUnavailableText(velmora::OutputFault cause)
{
    QString text = tr("MIDI is not available on selected device!") + QLatin1Char('\r') +
                   tr("Try to close other MIDI software or setup your device.");
    if (cause != velmora::OutputFault::None)
        text += QLatin1Char('\n') + velmora::faultSentence(cause);
    return text;
}

void TSettingsForm::TestButtonClick()
{
    if (!m_midi.MidiAvailable()) {
        refreshDeviceNames();
        QMessageBox::critical(this, tr("Error"), midiUnavailableText(m_midi.fault()),
                              QMessageBox::Ok);
        return;
    }
    // Three one-second notes of the current instrument; the generator's own
    // length and repeat count are put back so that the next beat is not
    // affected. Play returns once the stream has opened and taken its repeat
    // count, so restoring Loops straight away does not cut the test short.
    const quint32 duration = m_midi.Duration();
    const quint32 loops = m_midi.Loops();
    m_midi.SetDuration(TestDuration);
    m_midi.SetLoops(TestLoops);
    m_midi.Play();
    m_midi.SetLoops(loops);
    m_midi.SetDuration(duration);
}

void TSettingsForm::FontButtonClick()
{
    m_fontDialog->setCurrent(m_live.lyricsFont(), m_live.lyricsColor());
    m_fontDialog->open();
}

void TSettingsForm::ApplyFont(const QFont& font, const QColor& color)
{
    // The lyric line takes the font; outside the text-only mode it also goes
    // back to its place at the bottom.
    m_live.setLyricsFont(font, color);
    showFontOnButton();
}

void TSettingsForm::showFontOnButton()
{
    const QFont font = m_live.lyricsFont();
    m_fontButton->setText(QStringLiteral("%1, %2px").arg(font.family()).arg(font.pointSize()));
}

QPixmap TSettingsForm::previewFor(const QString& skinName) const
{
    for (std::size_t i = 0; i < artwork::SkinNames.size(); ++i) {
        if (skinName == toQString(artwork::SkinNames[i])) {
            const QPixmap preview(
                velmora::runtimeFile(m_runtimeDir, artwork::SkinPreviewFiles[i]));
            if (!preview.isNull()) return preview;
            break;
        }
    }
    // No picture on disk: the name on a grey field, so the choice still shows.
    QPixmap placeholder(artwork::SkinPreviewSize);
    placeholder.fill(QColor(224, 224, 224));
    QPainter painter(&placeholder);
    painter.setPen(Qt::darkGray);
    painter.drawText(placeholder.rect(), Qt::AlignCenter, skinName);
    return placeholder;
}

void TSettingsForm::SkinBoxChange()
{
    // The label draws the frame; the picture starts as a white square.
    QPixmap picture(artwork::SkinPreviewSize);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // The entry's own text decides the picture and the name, so the right
        // preview shows even after pruning has moved the entries up.
        if (m_skinBox->currentIndex() >= 0) {
            m_pendingSkin = m_skinBox->currentText().toLower();
            painter.drawPixmap(0, 0, previewFor(m_pendingSkin));
        }
    }
    m_skinImage->setPixmap(picture);
}

void TSettingsForm::DoubleBoxClick()
{
    // The lyric line resizes itself when it is in the text-only mode.
    m_live.setDoubleFont(m_doubleBox->isChecked());
}

void TSettingsForm::StandardLabelClick()
{
    m_standard->setChecked(true);
    m_live.setUltraPrecise(false);
}

void TSettingsForm::ExtremeLabelClick()
{
    ExtremeClick();
}

void TSettingsForm::ExtremeClick()
{
    m_extreme->setChecked(true);
    m_live.setUltraPrecise(true);
}
