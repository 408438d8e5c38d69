// Upgrader in its folder: nothing there ends silently; a signed stub update runs once, with the folder
// as its working folder; an altered or unsigned one never runs and its refusal is logged.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tests/online/services/update_signer.h"

namespace {

// The relative path makes ran.txt appear in the folder under test only if the update starts there,
// and appending leaves one "ran" for each run.
const QByteArray kStub = "#!/bin/sh\necho ran >> ran.txt\n";

struct Folder {
    QTemporaryDir dir;
    // A failed ASSERT_TRUE leaves this function only; the calling test goes on.
    void write(const QString& name, const QByteArray& bytes, bool executable = false) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // Counts the runs since the folder was made, not since the last call; a missing ran.txt counts
    // as none.
    int runs() {
        QThread::msleep(300); // the update is not waited for
        QFile f(dir.filePath("ran.txt"));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("ran")) : 0;
    }
    // Starts the built program in the folder and returns its exit status. readAll takes standard
    // output, the process's default read channel.
    int upgrader() {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(SR_BIN_DIR "/Upgrader"), {});
        p.waitForFinished(10000);
        EXPECT_TRUE(p.readAll().isEmpty()) << "Upgrader says nothing";
        return p.exitCode();
    }
};

TEST(Upgrader, EndsSilentlyInAnEmptyFolder) {
    Folder f;
    EXPECT_EQ(f.upgrader(), 0);
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files).size(), 0) << "and writes nothing";
}

TEST(Upgrader, RunsASignedUpdateOnceAndNothingElse) {
    sr::online::test::UpdateSigner signer;
    ASSERT_TRUE(signer.ok());
    // A refused update is told in Error.log, with its reason, and by the exit status.
    struct Row {
        const char* name;
        QByteArray file, proof;
        bool keyed;
        int runs;
        // Text the log must contain; an empty string means the log must stay exactly as it was.
        const char* logged;
    } rows[] = {
        {"signed", kStub, signer.proof(kStub), true, 1, ""},
        {"altered after signing", kStub + "echo more >> ran.txt\n", signer.proof(kStub), true, 0,
         "checksum does not match"},
        {"no proof", kStub, QByteArray(), true, 0, "no valid signature"},
        {"no key set", kStub, signer.proof(kStub), false, 0, "no valid update key is set"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Folder f;
        f.write("Update_StingrackNovex", r.file, true);
        if (!r.proof.isEmpty())
            f.write("Update_StingrackNovex.sig", r.proof);
        f.write("sr.ini",
                r.keyed ? "[Settings]\r\nUpdatePublicKey=" + signer.publicKey() + "\r\n" : "[Settings]\r\n");
        // An earlier line shows both outcomes: a refusal must add to the log and keep this line,
        // and a successful run must leave the file untouched.
        f.write("Error.log", "earlier line\r\n");
        EXPECT_EQ(f.upgrader(), r.runs ? 0 : 1);
        QFile log(f.dir.filePath("Error.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        if (*r.logged) {
            EXPECT_TRUE(logged.contains(" : Upgrader : the update was not run: ")) << logged.toStdString();
            EXPECT_TRUE(logged.contains(r.logged)) << logged.toStdString();
            EXPECT_TRUE(logged.contains("earlier line")) << "the log keeps what it held";
        } else {
            EXPECT_EQ(logged, "earlier line\r\n");
        }
        // Checked for refused rows too, since an error status alone would not show that the stub
        // stayed unrun.
        EXPECT_EQ(f.runs(), r.runs);
        if (r.runs) {
            // The files are still in place, so a second start runs the update again and ran.txt
            // grows from one entry to two.
            EXPECT_EQ(f.upgrader(), 0);
            EXPECT_EQ(f.runs(), 2) << "each start runs it once";
        }
    }
}

} // namespace
