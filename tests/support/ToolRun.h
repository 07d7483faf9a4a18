#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a command-line program did: its exit code (-1 when it crashed or did not end) and
// what it wrote.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs a program to its end, for at most two minutes.
inline ToolRun runProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

// Starts a companion program offscreen (no display needed), its messages written to standard
// error through its NAME_MESSAGES variable instead of shown.
inline void startCompanion(
    QProcess& program, const QString& path, const QString& messagesVariable, const QStringList& args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(messagesVariable, QStringLiteral("stderr"));
    program.setProcessEnvironment(environment);
    program.start(path, args);
}

#ifdef QVOZI_PATH
// Runs the command-line tool built beside the tests.
inline ToolRun qvozi(const QStringList& args)
{
    return runProgram(QStringLiteral(QVOZI_PATH), args);
}
#endif
