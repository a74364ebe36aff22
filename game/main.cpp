#include "platform/foundation/Log.h"

int main(int argc, char** argv)
{
    platform::log("brinedash: starting");
    return 0;
}
