#pragma once
#include <QDialog>

#include "ui/app_context_qt.h"

class QLabel;

namespace velmora {

// A dialog between a title panel and a button panel, the frame of every dialog that
// takes its texts from the text table: the title panel, 69 px high across the top,
// holds L_SW_Code (the software code) and L_SW_Desc; the button panel, 40 px high,
// lies across the bottom. Subclasses place their controls on the dialog and their
// buttons on buttonPanel() with the geometry of their window, and call their
// Set_Lang at the end of their constructor. A dialog's OK (`Btn_OK`) is its default
// button: Enter presses it wherever the control with the focus does not use the key.
// A dialog without an OK has no default button.
class PanelDialog : public QDialog {
    Q_OBJECT
public:
    PanelDialog(AppContext& context, const char* objectName, QWidget* parent = nullptr);

    // Sets every caption and hint from the text table; the main window calls it
    // again on every dialog after a change of language.
    virtual void Set_Lang() = 0;

    QWidget* titlePanel() const { return titlePanel_; }
    QWidget* buttonPanel() const { return buttonPanel_; }
    QLabel* L_SW_Code() const { return swCode_; }
    QLabel* L_SW_Desc() const { return swDesc_; }

protected:
    AppContext& context_;
    QString text(int number) const { return context_.text(number); }
    // The window's caption and the description in its title panel.
    void setTitleTexts(int caption, int description);
    // Sets the client size, keeping the two panels across the whole width.
    void setClientSize(int width, int height, bool fixed = true);
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void chooseDefaultButton();

    QWidget* titlePanel_;
    QWidget* buttonPanel_;
    QLabel* swCode_;
    QLabel* swDesc_;
};

}  // namespace velmora
