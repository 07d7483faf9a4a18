/*
 * Loads store libraries with dlopen from a folder that defaults to the application's directory,
 * and looks up their entry points with dlsym. Loader failures become StoreLoadError or
 * StoreEntryError texts that carry dlerror's message. beginCall and endCall bracket every
 * entry-point call: the reported failure is cleared before the call, then read after it and raised
 * as an AppError.
 */
#include "records/StoreLibrary.h"

#include "records/InventoryObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace {

QString& folderSetting()
{
    static QString folder;
    return folder;
}

QString loaderMessage()
{
    const char* message = dlerror();
    return message ? QString::fromLocal8Bit(message) : QString();
}

} // namespace

QString StoreLibrary::directory()
{
    return folderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : folderSetting();
}

void StoreLibrary::setDirectory(const QString& folder)
{
    folderSetting() = folder;
}

StoreLibrary::StoreLibrary(const QString& name)
{
    const QString path = QDir(directory()).filePath(name + QStringLiteral(".so"));
    // Clearing any earlier dlerror message means the message read on failure belongs to this
    // dlopen.
    dlerror();
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        // The code in the text depends only on whether the file exists: 126 when it is there but
        // would not load, 2 when it is absent.
        const int code = QFile::exists(path) ? 126 : 2;
        throw StoreLoadError(
            QStringLiteral("[LoadLibrary Fail] GetLastError reports: %1 (%2)").arg(code).arg(loaderMessage()));
    }
}

StoreLibrary::~StoreLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

void* StoreLibrary::entry(const char* name) const
{
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address)
        throw StoreEntryError(
            QStringLiteral("[GetProcAddress Fail] GetLastError reports: 127 (%1)").arg(loaderMessage()));
    return address;
}

void StoreLibrary::beginCall()
{
    QN_ClearLastError();
}

void StoreLibrary::endCall()
{
    if (const char* message = QN_LastError()) {
        const QString text = QString::fromUtf8(message);
        // Cleared before raising, so the next call does not report this failure again.
        QN_ClearLastError();
        throw AppError(text);
    }
}
