#pragma once
// CLanguageResource: strings of one module's string table in one chosen
// language, whatever the thread's language; GetWindowsVersion: which
// Windows runs.

#include "platform/resources/modules.h"

#include <QString>

#include <cstdint>

class CLanguageResource {
public:
    // The program's own module; language 0 searches the thread's language.
    explicit CLanguageResource(uint16_t langId = 0);

    void SetModule(resources::HMODULE module) { m_hModule = module; }
    void SetLangId(uint16_t langId) { m_wLangId = langId; }
    resources::HMODULE Module() const { return m_hModule; }
    uint16_t LangId() const { return m_wLangId; }

    // The resource of that type and id in the set language; none when missing.
    std::optional<resources::ResourceData> FindLangResource(unsigned id, uint32_t type) const;
    // The string of that id in the set language; empty when its block does not
    // exist in that language or the entry is empty. A block whose entries run
    // past its end gives the empty text for every entry beyond the fault.
    QString LoadString(int id) const;

private:
    resources::HMODULE m_hModule = 0;
    uint16_t m_wLangId = 0;
};

// A loader for a plug-in's own strings (or its host's): the module of that
// file name, in the language the suite key's value Language names when it
// can be read, else language 0.
CLanguageResource PluginLanguageResource(const QString& moduleFileName);

// 2 Windows 95, 3 Windows 98, 4 Windows Me, 5 Windows NT up to version 4,
// 6 Windows NT 5 and later (also for any other platform).
int GetWindowsVersion();
