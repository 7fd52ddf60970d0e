#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QComboBox;
class QPushButton;

// The instrument dialog: one of the 47 percussion sounds for an instrument
// change in the song editor. Its choice persists from one use to the next; no
// entry is chosen at first, and confirming without a choice gives an empty name.
// Shown without waiting; the windows registered with addWindowBehind() (the
// song editor) are disabled while it shows, so it has no Qt parent.
class TInstrumentForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInstrumentForm(const QString& runtimeDir, QWidget* parent = nullptr);

    void addWindowBehind(QWidget* window);

    // --- handlers -----------------------------------------------------------
    void CancelButtonClick();
    void OKButtonClick();
    void FormShow();
    void FormClose();

    // --- controls -----------------------------------------------------------
    QComboBox* InstrumentsBox() const { return m_instrumentsBox; }
    QPushButton* OKButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

Q_SIGNALS:
    // The chosen entry's text, exactly as the percussion table spells it.
    void instrumentConfirmed(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setWindowsBehindEnabled(bool enabled);

    QList<QPointer<QWidget>> m_windowsBehind;
    QComboBox* m_instrumentsBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
