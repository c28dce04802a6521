#pragma once
#include <chrono>
#include <memory>

#include "device/connection_check.h"
#include "device/echo_client.h"
#include "ui/look_qt.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// The update dialog. Page 1 asks for the converter's address and proves with ICMP
// echoes that a device answers there; only then does Next lead to page 2, where the
// user chooses firmware and/or configuration and starts the updater.
class TFBootTCP : public VelmoraDialog {
    Q_OBJECT
public:
    explicit TFBootTCP(AppContext& context, QWidget* parent = nullptr);
    ~TFBootTCP() override;

    void Set_Lang();

    // Tests replace the echo client, the check's clock and the updater's wait limit.
    void setPinger(Pinger& pinger) { pinger_ = &pinger; }
    void setCheckClock(CheckClock& clock) { clock_ = &clock; }
    void setUpdaterWaitLimit(std::chrono::milliseconds limit) { updaterWaitLimit_ = limit; }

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

    std::unique_ptr<EchoClient> echoClient_;
    std::unique_ptr<CheckClock> windowClock_;
    Pinger* pinger_;
    CheckClock* clock_;
    std::chrono::milliseconds updaterWaitLimit_;
};

}  // namespace velmora
