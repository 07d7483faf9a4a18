#pragma once

#include "core/AppError.h"

#include <QString>

// The gateway to the store libraries: a library is loaded by file name from the program's
// directory and unloaded when its StoreLibrary goes. The typed calls of its entry points
// are in StoreCalls.h.

// "[LoadLibrary Fail] GetLastError reports: <code> (<loader message>)"
class StoreLoadError : public AppError {
public:
    using AppError::AppError;
};

// "[GetProcAddress Fail] GetLastError reports: 127 (<loader message>)"
class StoreEntryError : public AppError {
public:
    using AppError::AppError;
};

class StoreLibrary {
public:
    // Loads "<name>.so" from the library folder; raises StoreLoadError.
    explicit StoreLibrary(const QString& name);
    ~StoreLibrary();
    StoreLibrary(const StoreLibrary&) = delete;
    StoreLibrary& operator=(const StoreLibrary&) = delete;

    // The address of an entry point; raises StoreEntryError.
    void* entry(const char* name) const;

    // Around each call of an entry point: forgets a failure reported before, then raises
    // as an AppError the failure that the call reported, if any.
    static void beginCall();
    static void endCall();

    // The folder the libraries are loaded from; the program's directory unless set.
    static QString directory();
    static void setDirectory(const QString& folder);

private:
    void* m_handle = nullptr;
};
