#pragma once
#include <memory>

#include "device/connection_check.h"
#include "device/echo_client.h"
#include "ui/panel_dialog_qt.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// The update dialog. Page 1 asks for the converter's address and proves with ICMP
// echoes that a device answers there; only then does Next lead to page 2, where the
// user chooses firmware and/or configuration and starts the updater.
class TFBootTCP : public PanelDialog {
    Q_OBJECT
public:
    explicit TFBootTCP(AppContext& context, QWidget* parent = nullptr);
    ~TFBootTCP() override;

    void Set_Lang() override;

    bool connectionChecked() const { return Esegui_Ping; }

    // The check of Btn_Ping, Next and Execute.
    void LbButton1Click();
    void LbButton2Click();
    void LbButton4Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPageOne();
    void createPageTwo();
    void FormShow();
    void showPageOne(bool visible);
    void showPageTwo(bool visible);
    void showCheckResult(int textNumber, const QColor& colour);
    std::string typedAddress() const;
    // The context's services, or the dialog's own where they name none.
    Pinger& pinger() const;
    CheckClock& checkClock() const;
    void Compile_XML_Parameter();

    QLabel* L_IP_Address;
    QLineEdit* E_IP1;
    QLineEdit* E_IP2;
    QLineEdit* E_IP3;
    QLineEdit* E_IP4;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* L_Ping;
    QPushButton* Btn_Ping;
    QLabel* LPing;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Next;
    QLabel* L_Options;
    QCheckBox* CB_Firmware;
    QCheckBox* CB_Read_Firm;
    QCheckBox* CB_Conf;
    QCheckBox* CB_Read_Conf;
    QPushButton* Btn_Update;

    // True after a successful check; the condition for page 2.
    bool Esegui_Ping = false;

    // The product's own echo client and clock, used where the context's services
    // name none.
    std::unique_ptr<EchoClient> echoClient_;
    std::unique_ptr<CheckClock> windowClock_;
};

}  // namespace velmora
