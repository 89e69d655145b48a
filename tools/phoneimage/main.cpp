// phoneimage: creates, fills and shows a phone image of the simulated phone.

#include "tools/common/tool_cli.h"
#include "tools/phoneimage/phoneimage_cli.h"

int main(int argc, char** argv)
{
    return phoneimageRun(toolcli::arguments(argc, argv));
}
