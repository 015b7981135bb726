/*
 * Passes the arguments to RunTool and returns its result as exit status.
 */
#include "VelcoreTool.h"

int main(int argc, char** argv)
{
    return velcore_tool::RunTool(argc, argv);
}
