#pragma once
// CDravick: one connection to the phone server. The constructor makes the
// connection's own phone object and applies the suite's language, port and
// SMS settings from the registry; the destructor releases it. A
// process-wide list of the live connections lets a new port or new SMS
// options reach every connection at once. The conversions between the
// server's VARIANT arrays and the record classes are members too.

#include "phoneclient/dravick/comerror.h"
#include "phoneclient/dravick/export.h"
#include "phoneclient/dravick/records.h"
#include "platform/com/smartptr.h"
#include "platform/com/variant.h"
#include "platform/rlx/rlx.h"

#include <QString>

#include <cstdint>

class DRAVICK_EXPORT CDravick {
public:
    // Throws CConnectMobileException when the phone object cannot be made.
    CDravick();
    // A copy shares the phone object (one more reference) and is not one of
    // the live connections.
    CDravick(const CDravick& other);
    CDravick& operator=(const CDravick& other);
    virtual ~CDravick();

    // Makes the phone object anew and applies the settings: bSetSettings's
    // result. Throws CConnectMobileException when it cannot be made. A
    // connection made again keeps its place among the live connections.
    int bConnectMobile();
    // Sends language, port and SMS options from the registry: TRUE when all
    // were read and sent.
    int bSetSettings();
    // The 16-byte validity VARIANT of four numbers; TRUE on success. What
    // `out` held before is cleared.
    int bLongValidPeriodSMSToVariant(int32_t* const validity, com::VARIANT& out);
    // Sends the port, or the SMS options, to every live connection in the
    // order they were made.
    void SelectPortForAllInstances(const QString& port);
    void SetSMSOptionsForAllInstances(int32_t* const validity, const QString& serviceCentre);

    // List VARIANT (two dimensions: rows, then columns) to a collection; the
    // records are appended and the input is cleared. A list that does not
    // have the layout (two dimensions, the columns, the element types) adds
    // nothing and gives FALSE; another kind of VARIANT gives TRUE.
    int bVariantPBEntriesToCPBEntries(com::VARIANT* list, CPBEntries& entries);
    int bVariantSMListToCSMList(com::VARIANT* list, CSMList& messages);
    int bVariantOperatorsToCOperators(com::VARIANT* list, COperators& operators);
    // A collection to a new list VARIANT of four columns (an empty
    // collection gives no rows); the caller clears it.
    int bCPBEntriesToVariantPBEntries(CPBEntries& entries, com::VARIANT* list);
    // A one-dimensional byte VARIANT to a new buffer (free it with
    // delete[]) and its length; the input is cleared. Any other VARIANT gives
    // FALSE and leaves both out arguments as they were.
    int bVariantVT_UI1ToUnsignedChar(com::VARIANT* bytes, unsigned char** buffer, int32_t& length);
    // A buffer to a new byte VARIANT (lower bound 0); the caller keeps its
    // buffer and clears the VARIANT.
    int bUnsignedCharToVariantVT_UI1(unsigned char* buffer, int32_t& length, com::VARIANT* bytes);

    // The connection's phone object; calling through an empty one raises
    // E_POINTER as a COM error.
    com::InterfacePtr<rlx::IATC> m_ptrIAtc;
    // The port last sent to every connection; every construction empties it.
    static com::BSTR m_bstrPort;
    // 1 when a port change met a connection of another thread.
    static int m_bSetComPort;

    // How many connections are live (the host's view of the list).
    static int32_t LiveConnectionCount();
};
