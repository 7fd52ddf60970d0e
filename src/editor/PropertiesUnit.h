#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The song properties dialog: artist, title and author of the song in the
// editor. Its fields edit the song's properties the moment they change, so OK
// and Cancel both only close it. It stays on top and leaves the editor usable.
class TPropertiesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPropertiesForm(const QString& runtimeDir, QWidget* parent = nullptr);

    // --- handlers -----------------------------------------------------------
    void OKButtonClick();
    void CancelButtonClick();
    void FormShow();

    // --- controls -----------------------------------------------------------
    QLineEdit* Artist() const { return m_artist; }
    QLineEdit* Title() const { return m_title; }
    QLineEdit* Author() const { return m_author; }
    QPushButton* OKButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QLineEdit* m_artist = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_author = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
