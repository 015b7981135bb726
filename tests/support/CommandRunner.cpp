// SPDX-License-Identifier: BSL-1.0
#include "support/CommandRunner.h"

#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/StreamCopier.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velcore_test {

namespace {

// Runs command with exactly these arguments and environment.
CommandResult Run(const std::string& command, const Poco::Process::Args& arguments, const std::string& input,
                  const Poco::Process::Env& environment)
{
    Poco::Pipe inPipe, outPipe, errPipe;
    Poco::ProcessHandle handle =
        Poco::Process::launch(command, arguments, std::string(), &inPipe, &outPipe, &errPipe, environment);

    CommandResult result;
    std::thread errReader([&] {
        Poco::PipeInputStream err(errPipe);
        std::ostringstream text;
        Poco::StreamCopier::copyStream(err, text);
        result.m_sErr = text.str();
    });
    {
        Poco::PipeOutputStream in(inPipe);
        in << input;
        in.close();
    }
    Poco::PipeInputStream out(outPipe);
    std::ostringstream text;
    Poco::StreamCopier::copyStream(out, text);
    result.m_sOut = text.str();
    errReader.join();
    result.m_iStatus = handle.wait();
    return result;
}

} // namespace

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         const std::map<std::string, std::string>& env)
{
    Poco::Process::Env environment;
#if defined(_WIN32)
    // On Windows Poco gives the child exactly the environment passed (on
    // POSIX it adds to the inherited one): start from a copy of ours, which
    // also keeps WINEPATH under Wine.
    if (!env.empty())
        for (char** entry = _environ; entry && *entry; ++entry)
        {
            const std::string text = *entry;
            const std::size_t equals = text.find('=', 1);
            if (equals != std::string::npos)
                environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
#endif
    for (const auto& entry : env)
        environment[entry.first] = entry.second;
    // Poco passes an empty value as "NAME=": unset those in the child by
    // running it through env -u. Windows children get a copy of this
    // process's environment with the given entries: leaving the name out is
    // enough there (the test processes set none of these names).
    std::string command = program;
    Poco::Process::Args arguments(args.begin(), args.end());
    std::vector<std::string> unset;
    for (const auto& entry : env)
        if (entry.second.empty())
            unset.push_back(entry.first);
#if defined(_WIN32)
    for (const auto& name : unset)
        environment.erase(name);
    unset.clear();
#endif
    if (!unset.empty())
    {
        Poco::Process::Args wrapped;
        for (const auto& name : unset)
        {
            wrapped.push_back("-u");
            wrapped.push_back(name);
            environment.erase(name);
        }
        wrapped.push_back(program);
        wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
        arguments = wrapped;
        command = "/usr/bin/env";
    }
    try
    {
        return Run(command, arguments, input, environment);
    }
    catch (const Poco::Exception& failure)
    {
        // Poco's what() gives only the exception's name: say what failed.
        throw std::runtime_error("running " + program + ": " + failure.displayText());
    }
}


CommandResult RunTextCommand(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input, const std::map<std::string, std::string>& env)
{
    CommandResult result = RunCommand(program, args, input, env);
#if defined(_WIN32)
    for (std::string* text : {&result.m_sOut, &result.m_sErr})
    {
        std::string lines;
        for (std::size_t at = 0; at < text->size(); ++at)
            if (!((*text)[at] == '\r' && at + 1 < text->size() && (*text)[at + 1] == '\n'))
                lines += (*text)[at];
        *text = lines;
    }
#endif
    return result;
}

} // namespace velcore_test
