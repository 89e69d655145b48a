/*
 * Commands return one stored result at once, without reading their arguments or keeping any record
 * of the call. The result is set at construction and no command changes it, so calls may come in
 * any order.
 */
#pragma once
// A phone object for tests: every phone command answers one result (S_OK
// unless given); a test overrides the commands it watches.

#include "platform/rlx/rlx.h"

namespace rlx::testing {

class PhoneDouble : public IATC {
public:
    explicit PhoneDouble(HRESULT answer = com::S_OK) : m_answer(answer) {}

    HRESULT SetPort(const BSTR&) override { return m_answer; }
    HRESULT SetSMSOptions(const com::VARIANT&, const BSTR&) override { return m_answer; }
    // Even with S_OK the string stays as the caller passed it; a test that needs a name must
    // override this.
    HRESULT GetManufacturer(BSTR*) override { return m_answer; }
    HRESULT GetPhoneName(BSTR*) override { return m_answer; }
    HRESULT GetRange(int32_t, int32_t*, int32_t*) override { return m_answer; }
    HRESULT SetSoundMode(int32_t) override { return m_answer; }
    HRESULT SetRingTone(int32_t, int32_t) override { return m_answer; }
    HRESULT WriteMelody(int32_t, com::IStream*) override { return m_answer; }
    HRESULT PlayRingTone() override { return m_answer; }
    HRESULT StopRingTone() override { return m_answer; }
    HRESULT ReadPicture(com::VARIANT*) override { return m_answer; }
    HRESULT WritePicture(const com::VARIANT&) override { return m_answer; }
    HRESULT ReadCalendarEntry(int32_t, BSTR*) override { return m_answer; }
    HRESULT WriteCalendarEntry(int32_t, const BSTR&) override { return m_answer; }
    HRESULT DeleteCalendarEntry(int32_t) override { return m_answer; }
    // The mode is not written, so a caller should initialise its variable before the call.
    HRESULT GetSoundMode(int32_t*) override { return m_answer; }
    HRESULT GetRingTone(int32_t*, int32_t*) override { return m_answer; }
    HRESULT SetLanguage(int32_t) override { return m_answer; }

private:
    // Private, so a derived class reaches it by calling the base command from its override.
    HRESULT m_answer;
};

} // namespace rlx::testing
