#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QPushButton>
#include <QtTest>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "support/window_fixture.h"

// A dialog that writes a project file, with the save failing underneath it: the
// project folder removed while the dialog is open, a read-only file system, a full
// file system, a read-only file. After each the user has been told why, naming the
// file, the dialog is still open, and the folder holds exactly what it held before:
// the old file intact, no half-written or temporary file left behind. Each dialog's
// test runs these rows for the file its OK writes.
namespace velmora::testing {

// Valid project files as an editor outside the program could leave them: without the
// version comment, so that any save by a dialog changes their bytes.
inline const std::map<std::string, std::string> kProjectFiles = {
    {"ParGen.xml",
     "<Par_Gen><Eth_IP1>192</Eth_IP1><Eth_IP2>168</Eth_IP2><Eth_IP3>0</Eth_IP3><Eth_IP4>5</Eth_IP4>"
     "<Eth_SM1>255</Eth_SM1><Eth_SM2>255</Eth_SM2><Eth_SM3>255</Eth_SM3><Eth_SM4>0</Eth_SM4>"
     "<Eth_EN_GAT>0</Eth_EN_GAT><Eth_PORT>44818</Eth_PORT><Eth_NumByte_IN>100</Eth_NumByte_IN>"
     "<Eth_NumByte_OUT>100</Eth_NumByte_OUT><Can_Baud>6</Can_Baud></Par_Gen>"},
    {"Receive_Frame.xml",
     "<PROFINET_to_Receive_CAN><Receive_Frames>"
     "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"100\" Mnemonic=\"a\"/>"
     "</Receive_Frames></PROFINET_to_Receive_CAN>"},
    {"Receive_Info.xml",
     "<Receive_Frames_Info><row B1=\"0\" B2=\"1\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
     "B7=\"65535\" B8=\"65535\"/></Receive_Frames_Info>"},
    {"Send_Frame.xml",
     "<PROFINET_to_Send_CAN><Send_Frames>"
     "<row Cob_Id=\"0x201\" Type=\"2.0A (11 bits)\" Dimension=\"1\" Send_Type=\"On Timer\" "
     "Timer_Send=\"10\" Mnemonic=\"b\"/></Send_Frames></PROFINET_to_Send_CAN>"},
    {"Send_Info.xml",
     "<Send_Frames_Info><row B1=\"3\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
     "B7=\"65535\" B8=\"65535\"/></Send_Frames_Info>"},
};

using Listing = std::map<std::string, std::string>;  // file name -> bytes

inline Listing listing(const std::filesystem::path& folder) {
    Listing files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

// A configuration folder, optionally a small tmpfs of its own so that it can be made
// read-only or full.
class ConfigurationFolder : public WindowContext {
public:
    ConfigurationFolder() {
        workspace.ProjectName = "Line";
        workspace.ProjectDir = dir.path() / "Line";
        workspace.Set_Files();
        std::filesystem::create_directories(workspace.ProjectDir);
    }
    ~ConfigurationFolder() {
        if (mounted_)
            ::umount2(workspace.ProjectDir.c_str(), MNT_DETACH);
    }
    ConfigurationFolder(const ConfigurationFolder&) = delete;
    ConfigurationFolder& operator=(const ConfigurationFolder&) = delete;

    // Empty when mounted, else why not.
    QString mountTmpfs() {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a file system needs root");
        if (::mount("tmpfs", workspace.ProjectDir.c_str(), "tmpfs", 0, "size=64k") != 0)
            return QStringLiteral("cannot mount a tmpfs here: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        mounted_ = true;
        return {};
    }
    QString remountReadOnly() {
        if (::mount(nullptr, workspace.ProjectDir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") != 0)
            return QStringLiteral("cannot remount read-only: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // Fills the file system to its last byte with one file, which is then left out
    // of every comparison.
    void fill() {
        const int fd = ::open((workspace.ProjectDir / kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const std::string block(4096, 'f');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
        ::close(fd);
    }
    void writeProjectFiles() const {
        for (const auto& [name, bytes] : kProjectFiles)
            writeBytes(workspace.ProjectDir / name, bytes);
    }
    Listing contents() const {
        Listing files = listing(workspace.ProjectDir);
        files.erase(kFiller);
        return files;
    }

    static constexpr const char* kFiller = "filler";

private:
    bool mounted_ = false;
};

// Why a save fails, one row of a save-fault test each.
inline constexpr std::array<const char*, 4> kSaveFaultCauses{"folder removed", "read-only file system",
                                                             "full file system", "read-only file"};

// The rows of a save-fault test: one per cause.
inline void saveFaultRows() {
    QTest::addColumn<QString>("cause");
    for (const char* cause : kSaveFaultCauses)
        QTest::newRow(cause) << QString::fromLatin1(cause);
}

// Builds the dialog under test on a context.
using DialogMaker = std::function<std::unique_ptr<QDialog>(AppContext&)>;

// One row of a save-fault test (its QString column "cause"): the dialog `makeDialog`
// builds saving `fileName` fails for the row's cause.
inline void checkFailedSave(const DialogMaker& makeDialog, const QString& fileName) {
    QFETCH(QString, cause);
    ConfigurationFolder folder;
    if (cause != "folder removed" && cause != "read-only file") {
        if (const QString why = folder.mountTmpfs(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    folder.writeProjectFiles();
    const std::unique_ptr<QDialog> owned = makeDialog(folder.context);
    QDialog& dialog = *owned;
    dialog.show();
    QCoreApplication::processEvents();
    QCOMPARE(folder.messages.texts(), QStringList());

    if (cause == "folder removed") {
        std::filesystem::remove_all(folder.workspace.ProjectDir);
    } else if (cause == "read-only file system") {
        if (const QString why = folder.remountReadOnly(); !why.isEmpty())
            QSKIP(qPrintable(why));
    } else if (cause == "read-only file") {
        // No write bit for anyone: refused even where the super-user's override
        // would let the rename through.
        std::filesystem::permissions(folder.workspace.ProjectDir / fileName.toStdString(),
                                     std::filesystem::perms(0444));
    } else {
        folder.fill();
    }
    const Listing before = folder.contents();

    QTest::mouseClick(child<QPushButton>(&dialog, "Btn_OK"), Qt::LeftButton);

    const QStringList errors = folder.messages.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().contains(fileName), qPrintable(errors.front()));
    QCOMPARE(folder.messages.texts().size(), 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(folder.contents() == before);
    if (cause == "folder removed")
        QVERIFY2(!std::filesystem::exists(folder.workspace.ProjectDir),
                 "the save must not bring the folder back");
    if (cause == "read-only file")
        QVERIFY2(errors.front().contains(QStringLiteral("Permission denied")), qPrintable(errors.front()));
}

// The same for a dialog of class `Dialog`.
template <class Dialog>
void checkFailedSave(const QString& fileName) {
    checkFailedSave(
        [](AppContext& context) -> std::unique_ptr<QDialog> { return std::make_unique<Dialog>(context); },
        fileName);
}

}  // namespace velmora::testing
