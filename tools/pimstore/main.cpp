// pimstore: creates, fills, exports and shows a PIM store file.

#include "tools/common/tool_cli.h"
#include "tools/pimstore/pimstore_cli.h"

int main(int argc, char** argv)
{
    return pimstoreRun(toolcli::arguments(argc, argv));
}
