#pragma once
#include <QDialog>

#include "ui/app_context_qt.h"

class QLabel;
class QPushButton;

namespace velmora {

// The product's identity: name, description, software code, version, document code
// and the maker's address. None of its texts come from the text table.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    TFAbout(AppContext& context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Label4Click();

    AppContext& context_;
    QLabel* Image2;
    QLabel* Label2;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    QLabel* Label4;
    QPushButton* LbButton1;
};

}  // namespace velmora
