#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bus/bus_events.h"
#include "bus/bus_frame.h"
#include "bus/bus_recording.h"
#include "bus/bus_session.h"
#include "ui/look_qt.h"
#include "ui/panel_dialog_qt.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSplitter;
class QTabWidget;
class QTableView;

namespace velmora {

class BusEventsModel;
class BusFramesFilter;
class BusFramesModel;
class LiveArrayModel;
class LiveBusSource;
class LogBusSource;

// The bus window: the configuration watched against a live CAN interface (Qt
// SerialBus) or a bus log replayed at its pace, ten times as fast or as fast as
// possible. It lists the frames on the bus by identifier and format with their state
// in the configuration, fills the input array as the converter would from them (the
// receive path on the compiled frame table), lists time-outs, recoveries, lengths that
// differ, unknown identifiers, bus errors and the interface's states, records what it
// sees to a candump or ASC log, learns unknown identifiers into the receive list, and
// simulates the converter's sending: "On Timer" frames at their periods and "On Data
// Change" frames when a byte of the output array is typed in.
//
// Frames are taken in batches as they come and counted at once; the panes repaint
// from the counts at most ten times a second, so that a flood never freezes the window.
// Nothing is ever sent on a live interface unless "Simulate Sending" is on, which asks
// first, naming the interface.
class TFBusMonitor : public PanelDialog {
    Q_OBJECT
public:
    TFBusMonitor(AppContext& context, QWidget* parent = nullptr);
    ~TFBusMonitor() override;

    void Set_Lang() override;

    // Chooses a file to open or write: the proposed path in, the chosen one out (empty:
    // cancelled). The program asks with the platform's file dialogs; tests answer.
    using FileChooser = std::function<QString(const QString& proposed)>;
    void setLogChooser(FileChooser chooser) { chooseLog_ = std::move(chooser); }
    void setRecordChooser(FileChooser chooser) { chooseRecording_ = std::move(chooser); }
    void setEventsChooser(FileChooser chooser) { chooseEvents_ = std::move(chooser); }

    // What the buttons do, for a file already chosen.
    void openLog(const QString& file);
    void startRecording(const QString& file);
    void stopRecording();
    void exportEventsTo(const QString& file);

    // The configuration is read again (compiled in memory) and a new session begins.
    void reloadConfiguration();

    // What the window counted and shows.
    const BusSession& session() const { return *session_; }
    const LiveArrayModel& inputArray() const { return *arrayModels_[0]; }
    const LiveArrayModel& outputArray() const { return *arrayModels_[1]; }
    LiveBusSource& liveSource() const { return *live_; }
    LogBusSource& logSource() const { return *log_; }
    bool isRecording() const { return recording_ != nullptr; }
    const BusRecording* recording() const { return recording_.get(); }
    std::vector<BusEvent> events() const;
    // How often the panes were repainted from the counts.
    std::uint64_t paneRefreshes() const { return paneRefreshes_; }
    // The bit rate chosen for the interface and the bus load.
    std::uint32_t bitRate() const;

    // The panes' repaint, as the timer does it ten times a second.
    void refreshPanes();

    static constexpr int kRefreshMillis = 100;
    static constexpr int kFlushMillis = 1000;
    static constexpr int kSendTickMillis = 2;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void createControls();
    QWidget* createInterfacePage();
    QWidget* createLogPage();
    QWidget* createFramesPane();
    QWidget* createArraysPane();
    QWidget* createEventsPane();
    void createButtons();
    void connectControls();
    void setTabChain();
    void fitButtons();
    void layOutButtonPanel();

    void FormShow();
    void fillPlugins();
    void fillInterfaces();
    void Btn_ConnectClick();
    void Btn_DisconnectClick();
    void Btn_OpenLogClick();
    void Btn_PlayClick();
    void Btn_PauseClick();
    void Btn_RecordClick();
    void Btn_AddToReceiveClick();
    void Btn_SimulateClick(bool on);
    void Btn_ExportEventsClick();
    void positionMoved();

    // A new session on the configuration as read: counts, arrays and events start again.
    void startSession();
    void takeFrames(const std::vector<BusFrame>& frames);
    void takeSimulation(std::int64_t now);
    void sendDueFrames();
    void addEvent(BusEventKind kind, std::int64_t time, const QString& detail = {});
    void interfaceConnected();
    void interfaceDisconnected(bool lost, const QString& reason);
    void logEnded();
    void flushRecording();
    void recordingFailed(const QString& reason);
    void stopSending();
    void stopEverything();
    void outputTyped(std::size_t position, std::uint8_t value);
    // The clock of the source in use: the wall clock for an interface, the replay's.
    std::int64_t now() const;
    bool liveInUse() const;
    void updateControls();
    void updateStatus();
    QString proposedFile(const QString& suffix) const;

    std::unique_ptr<BusSession> session_;
    // What the session settled at the last look; their room is kept between looks.
    std::vector<InputChange> settledChanges_;
    std::vector<ReplayEvent> settledEvents_;
    std::optional<CompiledFrames> compiled_;
    std::optional<QString> configurationProblem_;
    std::uint32_t configuredBitRate_ = 500000;
    std::unique_ptr<BusRecording> recording_;
    std::uint64_t paneRefreshes_ = 0;
    std::uint64_t shownEvents_ = 0;
    bool statesChanged_ = false;
    bool sessionStarted_ = false;
    QString sourceState_;
    FileChooser chooseLog_;
    FileChooser chooseRecording_;
    FileChooser chooseEvents_;

    LiveBusSource* live_;
    LogBusSource* log_;
    QTimer refreshTimer_;
    QTimer flushTimer_;
    QTimer sendTimer_;

    QWidget* P_Content;
    QTabWidget* PC_Source;
    QWidget* TS_Interface;
    QWidget* TS_Log;
    QLabel* L_Plugin;
    QComboBox* CB_Plugin;
    QLabel* L_Interface;
    QComboBox* CB_Interface;
    QLabel* L_BitRate;
    QComboBox* CB_BitRate;
    QPushButton* Btn_Connect;
    QPushButton* Btn_Disconnect;
    QLabel* L_InterfaceState;
    QPushButton* Btn_OpenLog;
    QLineEdit* E_LogFile;
    QLabel* L_Speed;
    QComboBox* CB_Speed;
    QPushButton* Btn_Play;
    QPushButton* Btn_Pause;
    QSlider* SL_Position;
    QLabel* L_Position;
    QSplitter* SP_Panes;
    QLabel* L_Frames;
    QLineEdit* E_Filter;
    QTableView* TV_Frames;
    BusFramesModel* framesModel_;
    BusFramesFilter* framesFilter_;
    QTabWidget* PC_Arrays;
    std::array<QWidget*, 2> TS_Array{};
    std::array<QTableView*, 2> Grid{};
    std::array<LiveArrayModel*, 2> arrayModels_{};
    QLabel* L_Events;
    QTableView* TV_Events;
    BusEventsModel* eventsModel_;
    QLabel* L_Status;
    QPushButton* Btn_AddToReceive;
    QPushButton* Btn_Record;
    QPushButton* Btn_Simulate;
    QPushButton* Btn_ExportEvents;
    QPushButton* Btn_Close;
};

}  // namespace velmora
