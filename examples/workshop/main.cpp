// SPDX-License-Identifier: BSL-1.0
#include "WorkshopApp.h"

#include <Poco/Exception.h>

#include <iostream>

// Runs the application and returns its exit status, or prints an escaping Poco exception and
// returns 2.
int main(int argc, char** argv)
{
    try
    {
        workshop::WorkshopApp app;
        app.init(argc, argv);
        return app.run();
    }
    catch (const Poco::Exception& error)
    {
        std::cerr << "velcore-demo: " << error.displayText() << std::endl;
    }
    // Reached only through the handler above.
    return 2;
}
