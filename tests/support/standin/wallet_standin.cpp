// Stands in for the wallet program in tests that start it: runs for a minute doing nothing, so
// that the process list shows it, and then ends on its own.
#include <chrono>
#include <thread>

int main()
{
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
