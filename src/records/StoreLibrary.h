#pragma once

#include <QString>
#include <type_traits>

// The gateway to the store libraries: loads a library by file name from the program's
// directory, looks up an entry point, calls it once and unloads the library whatever
// happens. A failure inside the call comes back as an AppError with its message.

class StoreLibrary {
public:
    // Loads "<name>.so" from the program's directory; raises
    // "[LoadLibrary Fail] GetLastError reports: <code> (<loader message>)".
    explicit StoreLibrary(const QString& name);
    ~StoreLibrary();
    StoreLibrary(const StoreLibrary&) = delete;
    StoreLibrary& operator=(const StoreLibrary&) = delete;

    // The entry point; raises "[GetProcAddress Fail] GetLastError reports: 127 (<loader message>)".
    void* entry(const char* name) const;

    template <typename Function> Function* function(const char* name) const
    {
        return reinterpret_cast<Function*>(entry(name));
    }

    // Calls an entry point once and raises the failure it reports, if any.
    template <typename Result, typename... Args> Result call(const char* name, Args... args) const
    {
        auto* fn = function<Result(Args...)>(name);
        beginCall();
        if constexpr (std::is_void_v<Result>) {
            fn(args...);
            endCall();
        } else {
            Result result = fn(args...);
            endCall();
            return result;
        }
    }

    // The folder the libraries are loaded from; the program's directory unless set.
    static QString directory();
    static void setDirectory(const QString& folder);

private:
    static void beginCall();
    static void endCall();
    void* m_handle = nullptr;
};

// Loads a library, calls one entry point without a result, unloads the library.
template <typename... Args> void callStore(const QString& library, const char* entryPoint, Args... args)
{
    StoreLibrary lib(library);
    lib.call<void>(entryPoint, args...);
}
