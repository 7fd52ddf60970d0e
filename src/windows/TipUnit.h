#pragma once

#include "WindowSupport.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora {
class ClickArea;
}

// The tips window: one tip at a time, "Next Tip >" bringing the next one
// round, and the box that stops the tips at the next start. It greets a start
// when the "Show tips on startup" setting is on, at most once a run; while it
// shows, the main window takes no input.
//
// The setting itself lives elsewhere: SetShowTips tells this window its value,
// showTipsChanged reports the user's change of it.
class TTipForm : public QWidget
{
    Q_OBJECT
public:
    TTipForm(const QString& applicationDir, QWidget* mainWindow, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose();
    void NextButtonClick();
    void OKButtonClick();
    void TipsBoxClick();
    void CheckLabelClick();

    // The setting "Show tips on startup" as the box shows it (ticked: don't show).
    void SetShowTips(bool show);
    bool ShowTips() const;
    // Shows the window when the setting is on and it has not been shown in
    // this run; true when it was shown.
    bool showOnStartup();

    int tipIndex() const { return m_index; }
    QStringList tips() const { return m_tips; }

    QLabel* TipsImage() const { return m_tipsImage; }
    QPlainTextEdit* Tip() const { return m_tip; }
    QCheckBox* TipsBox() const { return m_tipsBox; }
    velmora::ClickArea* CheckLabel() const { return m_checkLabel; }
    QPushButton* NextButton() const { return m_nextButton; }
    QPushButton* OKButton() const { return m_okButton; }

signals:
    void showTipsChanged(bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_applicationDir;
    velmora::MainWindowBlock m_block;
    QStringList m_tips;
    int m_index = 0;
    bool m_shownThisRun = false;
    QLabel* m_tipsImage = nullptr;
    QPlainTextEdit* m_tip = nullptr;
    QCheckBox* m_tipsBox = nullptr;
    velmora::ClickArea* m_checkLabel = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_okButton = nullptr;
};
