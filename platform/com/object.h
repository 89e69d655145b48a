#pragma once
// Objects, interfaces and their creation.
//
// An object is held by std::shared_ptr (the reference count); Release is
// letting go of the pointer. Interfaces derive from IUnknown; QueryInterface
// answers an interface the object implements. Classes are created by class
// id or ProgID from a table of registered classes; a missing class fails with
// REGDB_E_CLASSNOTREG as on Windows.

#include "platform/com/hresult.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace com {

using CLSID = QUuid;
using IID = QUuid;

inline constexpr uint32_t CLSCTX_ALL = 7; // in-process server, handler, local server

class IUnknown {
public:
    virtual ~IUnknown() = default;
};

template <class T> using ComPtr = std::shared_ptr<T>;

// Answers interface I of an object, E_NOINTERFACE when it has none,
// E_POINTER for an empty object.
template <class I> HRESULT QueryInterface(const ComPtr<IUnknown>& object, ComPtr<I>* out)
{
    if (!out)
        return E_POINTER;
    out->reset();
    if (!object)
        return E_POINTER;
    *out = std::dynamic_pointer_cast<I>(object);
    return *out ? S_OK : E_NOINTERFACE;
}

// Makes a new object of a class, or answers why it can't.
using ClassFactory = std::function<HRESULT(ComPtr<IUnknown>* out)>;

// Registers a class under its id and (optionally) a ProgID and the path of
// the server program that registered it (its LocalServer32 or
// InProcServer32); replaces an earlier registration of the same id.
void RegisterClassObject(const CLSID& clsid, const QString& progId, ClassFactory factory,
                         const QString& serverPath = {});
void RevokeClassObject(const CLSID& clsid);
bool IsClassRegistered(const CLSID& clsid);

// What the table holds for some classes at one moment: for each class id
// its registration (ProgID and factory) or its absence. Restoring puts back
// exactly that, registering, replacing or revoking as needed, and leaves
// every other class alone.
struct ClassRegistration {
    QString progId;
    ClassFactory factory;
    QString serverPath;
};
struct ClassTableSnapshot {
    std::vector<std::pair<CLSID, std::optional<ClassRegistration>>> entries;
};
ClassTableSnapshot SnapshotClassTable(const std::vector<CLSID>& clsids);
void RestoreClassTable(const ClassTableSnapshot& snapshot);
// The ProgID a class is registered under, and the path of the server
// program that registered it (empty when none did); none when the class is
// not registered.
std::optional<QString> RegisteredProgId(const CLSID& clsid);
std::optional<QString> RegisteredServerPath(const CLSID& clsid);

// Per-thread initialisation; counted, and not required by the calls below.
HRESULT CoInitialize();
void CoUninitialize();

// CO_E_CLASSSTRING for an unknown ProgID.
HRESULT CLSIDFromProgID(const QString& progId, CLSID* out);

// Creates an object of a registered class. An outer object is not supported
// (CLASS_E_NOAGGREGATION); a missing class gives REGDB_E_CLASSNOTREG; a
// factory's failure is passed on.
HRESULT CoCreateInstance(const CLSID& clsid, const IUnknown* outer, uint32_t clsContext,
                         ComPtr<IUnknown>* out);
// Puts a created object into its running state; S_OK for every object here.
HRESULT OleRun(const ComPtr<IUnknown>& object);

// Creates an object of the class, runs it and asks for I; a failure is
// raised as vb::Error (the missing class as error 429).
template <class I> ComPtr<I> CreateObject(const CLSID& clsid)
{
    ComPtr<IUnknown> unknown;
    check(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &unknown));
    check(OleRun(unknown));
    ComPtr<I> result;
    check(QueryInterface(unknown, &result));
    return result;
}

} // namespace com
