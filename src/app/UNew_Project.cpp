/*
 * Asks for a name for a new configuration and hands it to createConfiguration. That call returns
 * either a refusal text or nothing. On a refusal the text is shown and the dialog stays open; on
 * nothing the dialog closes with OK. Each opening by the program starts with an empty name field.
 */
#include "app/UNew_Project.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/configurations.h"
#include "language/text_numbers.h"
#include "ui/look_qt.h"

namespace velmora {

TFNew_Project::TFNew_Project(AppContext& context, QWidget* parent)
    : PanelDialog(context, "TFNew_Project", parent) {
    Label1 = makeLabel(this, "Label1", 16, 70);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 94, 297, 21);
    Label1->setBuddy(E_New_Proj);
    Btn_OK = makeButton(buttonPanel(), "Btn_OK", ButtonPicture::Ok, QRect(85, 6, 110, 28));
    // Both buttons go on the panel given by buttonPanel(), not on the dialog itself.
    Btn_Cancel = makeButton(buttonPanel(), "Btn_Cancel", ButtonPicture::Cancel, QRect(203, 6, 110, 28));
    // Enter in the name field presses OK, the dialog's default button.
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setClientSize(331, 162);
    // Set_Lang runs last because it needs every control created above.
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    namespace tx = new_project_text;
    setTitleTexts(tx::kCaption, tx::kDescription);
    showTexts(context_.texts, {{Label1, tx::kName},
                               {Btn_OK, tx::kOk},
                               {Btn_Cancel, tx::kCancel},
                               {E_New_Proj, tx::kNameHint, ControlText::Hint},
                               {Btn_OK, tx::kOkHint, ControlText::Hint},
                               {Btn_Cancel, tx::kCancelHint, ControlText::Hint}});
}

void TFNew_Project::showEvent(QShowEvent* event) {
    // A window restored by the user keeps the name typed so far.
    const bool opening = !event->spontaneous();
    if (opening)
        E_New_Proj->clear();
    PanelDialog::showEvent(event);
    // Focus is given after the base showEvent, once the field can take it.
    if (opening)
        E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    // The work runs inside runGuarded, with the context's messages.
    runGuarded(context_.messages, [this] {
        const std::optional<std::string> refusal =
            createConfiguration(context_.workspace, context_.texts, E_New_Proj->text().toStdString());
        // A refusal leaves the name in the field, so the user can correct it and press OK again.
        if (refusal) {
            context_.messages.error(QString::fromStdString(*refusal));
            return;
        }
        accept();
    });
}

}  // namespace velmora
