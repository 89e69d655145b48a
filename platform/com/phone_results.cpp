/*
 * Holds the fixed table of phone-server result codes and finds the name for a code by searching it
 * from the front.
 */
#include "platform/com/phone_results.h"

namespace com {

const std::vector<NamedResult>& phoneResults()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // C++ makes this initialisation happen once even when several threads arrive together.
    static const std::vector<NamedResult> names = {
        {hr(0x80042000), "ATC_E_PHONEFAILURE"},
        {hr(0x80042001), "ATC_E_NOCONNECTION"},
        {hr(0x80042002), "ATC_E_LINKRESERVED"},
        {hr(0x80042005), "ATC_E_PH_PINREQUIRED"},
        {hr(0x80042014), "ATC_E_MEMORYFULL"},
        {hr(0x80042015), "ATC_E_INVALIDINDEX"},
        {hr(0x80042016), "ATC_E_NOTFOUND"},
        {hr(0x80042017), "ATC_E_MEMORYFAILURE"},
        {hr(0x80042018), "ATC_E_TEXTTOOLONG"},
        {hr(0x80042019), "ATC_E_INVCHARINTEXT"},
        {hr(0x8004201A), "ATC_E_DIALSTRINGTOOLONG"},
        {hr(0x8004201B), "ATC_E_INVCHARINDIAL"},
        {hr(0x8004201E), "ATC_E_NONETWORKSERVICE"},
        {hr(0x8004201F), "ATC_E_NETWORKTIMEOUT"},
        {hr(0x80042130), "ATC_E_INVALIDPDU"},
        {hr(0x80042131), "ATC_E_INVALIDTEXTMODE"},
        {hr(0x8004214A), "ATC_E_SMSCUNKNOWN"},
        {hr(0x80042200), "ATC_E_CALLBARREDBYBLACKLIST"},
        {hr(0x80042201), "ATC_E_PHONELINKRESERVED"},
        {hr(0x80042202), "ATC_E_INVALIDDIALSTRING"},
        {hr(0x80042203), "ATC_E_PHONEBUSY"},
        {hr(0x80042226), "ATC_E_PH_SIMPUKREQUIRED"},
        {hr(0x80042227), "ATC_E_NTF_SIMPINREQUIRED"},
        {hr(0x80042228), "ATC_E_NTFSIM_PUKREQUIRED"},
        {hr(0x8004222A), "ATC_E_PH_NETPUKREQUIRED"},
        {hr(0x8004222B), "ATC_E_PH_SPPINREQUIRED"},
        {hr(0x8004222C), "ATC_E_PH_SPPUKREQUIRED"},
        {hr(0x8004222D), "ATC_E_PH_CPPINREQUIRED"},
        {hr(0x8004222E), "ATC_E_PH_CPPUKREQUIRED"},
        {hr(0x8004222F), "ATC_E_FEATUREPINREQUIRED"},
        {hr(0x80042230), "ATC_E_FEATUREPUKREQUIRED"},
    };
    return names;
}

QString phoneResultName(HRESULT r)
{
    // A linear search, so it does not depend on the table's order. For example, 0x80042016 gives
    // "ATC_E_NOTFOUND", while 0x80042229 matches no entry and runs on to the empty text below.
    for (const NamedResult& n : phoneResults())
        if (n.code == r)
            return QString::fromLatin1(n.name);
    // An empty text rather than a formatted number; showing the number is left to the caller.
    return {};
}

} // namespace com
