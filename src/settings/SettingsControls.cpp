// The settings dialog's controls: the decoration strip, the MIDI and display
// groups, the skin preview and the buttons, built once with their hints and
// connected to the dialog's handlers (SettingsUnit.cpp).
#include "SettingsUnit.h"

#include "Artwork.h"
#include "LyricsFontDialog.h"
#include "PercussionTable.h"
#include "SettingsValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <array>

using velmora::PercussionTable;
namespace artwork = velmora::artwork;

namespace {

constexpr QSize ClientSize{452, 343};
constexpr int StripWidth = 100;
using velmora::MaxVolume;

// The skin list's entries; the skin names are the same words in lower case.
constexpr std::array<const char*, 4> SkinEntries{"Radar", "Infinity", "Ball", "Metronome"};

QSlider* makeVolumeSlider(QWidget* parent, const QString& hint)
{
    auto* slider = new QSlider(Qt::Vertical, parent);
    // The range holds positions, not volumes; position 0 is the loudest, as the header's 100 −
    // position rule describes.
    slider->setRange(0, MaxVolume);
    // Position 0 is at the top and is the loudest; the arrow keys move the
    // handle the way they point.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
    // PageUp/PageDown and clicks on the groove move the handle 10 positions at a time.
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::TicksRight);
    slider->setTickInterval(25);
    slider->setToolTip(hint);
    // The filled part is the volume: from the handle down to the quiet end,
    // which is the part after the handle on an inverted slider.
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical { width: 6px; background: #173017; border-radius: 3px; }"
        "QSlider::add-page:vertical { background: #2fa82f; border-radius: 3px; }"
        "QSlider::sub-page:vertical { background: #173017; border-radius: 3px; }"
        "QSlider::handle:vertical { height: 12px; margin: 0 -5px; border-radius: 6px;"
        " background: #00ff00; border: 1px solid #0a3a0a; }"));
    return slider;
}

} // namespace

void TSettingsForm::buildControls()
{
    setWindowTitle(tr("Settings"));
    QFont dialogFont;
    dialogFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    // With the window fixed at 452 × 343 and the strip 100 wide, the groups get the remaining 352
    // pixels, minus the content margins.
    setFixedSize(ClientSize);

    // --- decoration strip down the left side ----------------------------------
    auto* strip = new QLabel(this);
    strip->setFixedSize(StripWidth, ClientSize.height());
    {
        // The strip picture is always built at the strip's exact size, so a drawn image of any
        // size is stretched to 100 × 343 by drawPixmap into the rectangle.
        QPixmap picture(StripWidth, ClientSize.height());
        const QPixmap drawn(velmora::runtimeFile(m_runtimeDir, artwork::SettingsStripFile));
        QPainter painter(&picture);
        // A missing or unreadable strip file falls back to a gradient from dark grey (24, 24, 24)
        // at the top to black at the bottom.
        if (drawn.isNull()) {
            QLinearGradient gradient(0, 0, 0, picture.height());
            gradient.setColorAt(0, QColor(24, 24, 24));
            gradient.setColorAt(1, Qt::black);
            painter.fillRect(picture.rect(), gradient);
        } else {
            painter.drawPixmap(picture.rect(), drawn);
        }
        const QPixmap icon(velmora::runtimeFile(m_runtimeDir, artwork::AppIcon64File));
        // Centres the 64-pixel icon: (100 − 64) / 2 = 18 pixels from the left, 16 from the top; a
        // missing icon leaves the strip without one.
        if (!icon.isNull()) painter.drawPixmap(QRect((StripWidth - 64) / 2, 16, 64, 64), icon);
        strip->setPixmap(picture);
    }

    // --- MIDI ------------------------------------------------------------------
    m_midiBox = new QGroupBox(tr(" MIDI Configuration "), this);
    m_devicesBox = new QComboBox(m_midiBox);
    // Sizes the box for 16 characters rather than the longest device name, so a long name cannot
    // widen the fixed-size dialog.
    m_devicesBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_devicesBox->setMinimumContentsLength(16);
    // A first run that found no device that opens selects none: the beats go
    // to the default device.
    m_devicesBox->setPlaceholderText(tr("(default device)"));
    auto* devicesLabel = new QLabel(tr("Choose MIDI device:"), m_midiBox);
    devicesLabel->setBuddy(m_devicesBox);
    m_instrumentsBox = new QComboBox(m_midiBox);
    m_instrumentsBox->setMaxVisibleItems(16);
    // Items follow PercussionTable's order, so a combo index is also the table index.
    for (int i = 0; i < PercussionTable::Count; ++i)
        m_instrumentsBox->addItem(PercussionTable::nameAt(i));
    auto* instrumentsLabel = new QLabel(tr("Instrument:"), m_midiBox);
    instrumentsLabel->setBuddy(m_instrumentsBox);
    m_testButton = new QPushButton(tr("Test it!"), m_midiBox);
    // Without this, Enter in the dialog could press Test; the OK button is made the default
    // instead.
    m_testButton->setAutoDefault(false);

    m_beatVol = makeVolumeSlider(m_midiBox, tr("Set volume for \"usual\" beats"));
    m_barVol = makeVolumeSlider(m_midiBox, tr("Set volume for bar beats"));
    auto* volumeLabel = new QLabel(tr("Volume"), m_midiBox);
    auto* beatLabel = new QLabel(tr("Beat"), m_midiBox);
    auto* barLabel = new QLabel(tr("Bar"), m_midiBox);

    auto* midiChoices = new QVBoxLayout;
    midiChoices->setSpacing(3);
    midiChoices->addWidget(devicesLabel);
    midiChoices->addWidget(m_devicesBox);
    midiChoices->addSpacing(4);
    midiChoices->addWidget(instrumentsLabel);
    auto* instrumentRow = new QHBoxLayout;
    instrumentRow->addWidget(m_instrumentsBox, 1);
    instrumentRow->addWidget(m_testButton);
    midiChoices->addLayout(instrumentRow);
    midiChoices->addStretch(1);

    auto* volumes = new QGridLayout;
    volumes->setHorizontalSpacing(6);
    volumes->setVerticalSpacing(2);
    // The "Volume" caption spans both slider columns; the Beat and Bar captions sit under their
    // own slider.
    volumes->addWidget(volumeLabel, 0, 0, 1, 2, Qt::AlignHCenter);
    volumes->addWidget(m_beatVol, 1, 0, Qt::AlignHCenter);
    volumes->addWidget(m_barVol, 1, 1, Qt::AlignHCenter);
    volumes->addWidget(beatLabel, 2, 0, Qt::AlignHCenter);
    volumes->addWidget(barLabel, 2, 1, Qt::AlignHCenter);
    // Row 1 gets all the spare height, so the sliders grow while the captions keep their natural
    // height.
    volumes->setRowStretch(1, 1);

    auto* midiLayout = new QHBoxLayout(m_midiBox);
    midiLayout->setContentsMargins(8, 6, 8, 6);
    midiLayout->setSpacing(12);
    // The choices column takes the spare width and the volume grid keeps its natural width.
    midiLayout->addLayout(midiChoices, 1);
    midiLayout->addLayout(volumes);

    // --- display ----------------------------------------------------------------
    m_lyricsBox = new QGroupBox(tr("  Display Settings "), this);
    m_fontButton = new QPushButton(m_lyricsBox);
    m_fontButton->setAutoDefault(false);
    m_autoReduce = new QCheckBox(tr("Auto reduce lyrics font size"), m_lyricsBox);
    m_autoReduce->setToolTip(tr("Reduce font size when whole text can't be displayed"));
    // The boxes get their live values here, before the toggled connections below exist, so these
    // calls do not reach the setters.
    m_autoReduce->setChecked(m_live.autoReduce());
    m_autoHide = new QCheckBox(tr("Auto hide menus and controls"), m_lyricsBox);
    m_autoHide->setToolTip(
        tr("Hide menus and controls if there is no mouse activity for 5 seconds"));
    m_autoHide->setChecked(m_live.autoHide());
    m_tipsBox = new QCheckBox(tr("Show tips on startup"), m_lyricsBox);
    m_tipsBox->setToolTip(
        tr("If this box is checked you will get usefull tips and hints on application startup"));
    m_tipsBox->setChecked(m_live.showTips());
    m_doubleBox = new QCheckBox(tr("Double font size in \"Text Only\""), m_lyricsBox);
    m_doubleBox->setChecked(m_live.doubleFont());

    auto* lyricsLayout = new QVBoxLayout(m_lyricsBox);
    lyricsLayout->setContentsMargins(6, 6, 4, 6);
    lyricsLayout->setSpacing(4);
    lyricsLayout->addWidget(m_fontButton);
    lyricsLayout->addSpacing(2);
    lyricsLayout->addWidget(m_autoReduce);
    lyricsLayout->addWidget(m_autoHide);
    lyricsLayout->addWidget(m_tipsBox);
    lyricsLayout->addWidget(m_doubleBox);
    lyricsLayout->addStretch(1);

    // --- skin ---------------------------------------------------------------------
    m_skinGroup = new QGroupBox(this);
    m_skinBox = new QComboBox(m_skinGroup);
    // The list order is SkinEntries' order, so a skin's index matches its position there.
    for (const char* entry : SkinEntries)
        m_skinBox->addItem(QString::fromLatin1(entry));
    m_skinBox->setToolTip(tr("Set visual style for metronome"));
    auto* skinLabel = new QLabel(tr("Metronome skin:"), m_skinGroup);
    skinLabel->setBuddy(m_skinBox);
    m_skinImage = new QLabel(m_skinGroup);
    // A one-pixel frame around the 100 x 100 picture.
    m_skinImage->setFrameShape(QFrame::Box);
    m_skinImage->setLineWidth(1);
    // Adds 2 pixels to each side length for the one-pixel frame, e.g. a 100 × 100 preview gives a
    // 102 × 102 label.
    m_skinImage->setFixedSize(artwork::SkinPreviewSize + QSize(2, 2));
    m_skinImage->setToolTip(tr("Skin preview"));

    auto* skinLayout = new QVBoxLayout(m_skinGroup);
    skinLayout->setContentsMargins(6, 6, 6, 8);
    skinLayout->setSpacing(3);
    skinLayout->addWidget(skinLabel);
    skinLayout->addWidget(m_skinBox);
    skinLayout->addSpacing(4);
    skinLayout->addWidget(m_skinImage, 0, Qt::AlignHCenter);
    skinLayout->addStretch(1);

    m_linkBox = new QCheckBox(tr("Ableton Link"), this);
    m_linkBox->setToolTip(
        tr("Share tempo, bar and start/stop with Ableton Link applications on the network (F9)"));
    m_linkBox->setChecked(m_live.linkEnabled());

    m_closeButton = new QPushButton(tr("OK"), this);
    // Enter anywhere in the dialog presses OK, since the other buttons are not auto-default.
    m_closeButton->setDefault(true);
    m_closeButton->setMinimumWidth(75);

    // --- the precision group, built but never shown ---------------------------------
    m_precisionBox = new QGroupBox(tr(" Metronome Precision "), this);
    m_standard = new QRadioButton(tr("Standard"), m_precisionBox);
    m_standard->setChecked(true);
    m_extreme = new QRadioButton(tr("Extreme"), m_precisionBox);
    m_standardLabel = new QLabel(tr("- good precision (±1%) with low CPU ussage"), m_precisionBox);
    m_extremeLabel = new QLabel(tr("- best precision (±0.1%) and high CPU ussage"), m_precisionBox);
    // The dialog's eventFilter sees the labels' events, letting a click on a description act like
    // its radio button.
    m_standardLabel->installEventFilter(this);
    m_extremeLabel->installEventFilter(this);
    auto* precisionLayout = new QGridLayout(m_precisionBox);
    precisionLayout->addWidget(m_standard, 0, 0);
    precisionLayout->addWidget(m_standardLabel, 0, 1);
    precisionLayout->addWidget(m_extreme, 1, 0);
    precisionLayout->addWidget(m_extremeLabel, 1, 1);
    // The group is in no layout and stays hidden, so it takes no space in the fixed-size window.
    m_precisionBox->hide();

    // --- layout -----------------------------------------------------------------------
    auto* lowerRow = new QHBoxLayout;
    lowerRow->setSpacing(4);
    // The display group takes the spare width; the skin group keeps the width its preview and list
    // need.
    lowerRow->addWidget(m_lyricsBox, 1);
    lowerRow->addWidget(m_skinGroup);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(2, 0, 0, 0);
    buttonRow->addWidget(m_linkBox);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_closeButton);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 8, 8, 8);
    content->setSpacing(6);
    content->addWidget(m_midiBox);
    // The lower row takes the spare height, pushing the button row to the bottom.
    content->addLayout(lowerRow, 1);
    content->addLayout(buttonRow);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(strip);
    // The strip keeps its fixed width and the content takes everything to its right.
    root->addLayout(content, 1);

    // One font dialog, owned by this dialog, is built here and reused for every FontButtonClick.
    m_fontDialog = new velmora::LyricsFontDialog(this);

    // Choices act when the user makes them; the loading code calls the same
    // handlers itself where a stored value must reach the generator.
    connect(m_devicesBox, &QComboBox::activated, this, &TSettingsForm::DevicesBoxChange);
    // Qt calls slots in connection order, so DevicesBoxChange always runs before deviceChosen for
    // the same activation.
    connect(m_devicesBox, &QComboBox::activated, this, &TSettingsForm::deviceChosen);
    connect(m_instrumentsBox, &QComboBox::activated, this, &TSettingsForm::InstrumentsBoxChange);
    connect(m_skinBox, &QComboBox::activated, this, &TSettingsForm::SkinBoxChange);
    connect(m_beatVol, &QSlider::valueChanged, this, &TSettingsForm::BeatVolChange);
    // Both sliders feed one handler, which can read both values together as setVolumes needs them.
    connect(m_barVol, &QSlider::valueChanged, this, &TSettingsForm::BeatVolChange);
    connect(m_testButton, &QPushButton::clicked, this, &TSettingsForm::TestButtonClick);
    connect(m_fontButton, &QPushButton::clicked, this, &TSettingsForm::FontButtonClick);
    connect(m_doubleBox, &QCheckBox::toggled, this, &TSettingsForm::DoubleBoxClick);
    // These four boxes write straight into the live settings. The setters ignore unchanged values
    // and setChecked with the current state emits no toggled, so the loop with the two reverse
    // connections below ends after one round.
    connect(m_autoReduce, &QCheckBox::toggled, &m_live, &velmora::LiveSettings::setAutoReduce);
    connect(m_autoHide, &QCheckBox::toggled, &m_live, &velmora::LiveSettings::setAutoHide);
    connect(m_tipsBox, &QCheckBox::toggled, &m_live, &velmora::LiveSettings::setShowTips);
    connect(m_linkBox, &QCheckBox::toggled, &m_live, &velmora::LiveSettings::setLinkEnabled);
    // The tips window and the mode menu change the live values; the boxes follow them.
    connect(&m_live, &velmora::LiveSettings::linkEnabledChanged, m_linkBox, &QCheckBox::setChecked);
    connect(&m_live, &velmora::LiveSettings::showTipsChanged, m_tipsBox, &QCheckBox::setChecked);
    connect(m_closeButton, &QPushButton::clicked, this, &TSettingsForm::CloseButtonClick);
    connect(m_standard, &QRadioButton::clicked, this, &TSettingsForm::StandardLabelClick);
    connect(m_extreme, &QRadioButton::clicked, this, &TSettingsForm::ExtremeClick);
    // The font and colour reach ApplyFont only when the chooser is accepted; cancelling it leaves
    // the live settings alone.
    connect(m_fontDialog, &QDialog::accepted, this,
            [this] { ApplyFont(m_fontDialog->selectedFont(), m_fontDialog->selectedColor()); });
}
