#include "process_tools.h"
#include "win_check.h"

// Without arguments every case runs; with names, those cases. "--role NAME" makes this process
// the peer a case started.
int main(int argc, char **argv)
{
    const int role = velkarion::wincheck::runRole();
    if (role >= 0)
        return role;
    return velkarion::wincheck::runCases(argc, argv);
}
