#pragma once
// The removal choices of the phone reads, taken from the options dialog.

#include "pelmora/phoneread/phoneread_links.h"

namespace Links {

// The dialog's controls while it is loaded; otherwise the values its load
// would give them, without loading it (a read must not open the dialog).
class OptionsAutoDelete : public Mobile::AutoDeleteControls {
public:
    Mobile::AutoDeleteChoices choices() override;
};

} // namespace Links
