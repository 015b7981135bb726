// SPDX-License-Identifier: BSL-1.0
// velcore cipher encrypt|decrypt: a named cipher and a pass phrase that
// never comes from the arguments (they are visible to every user).
#include "Commands.h"
#include "LastLogLine.h"
#include "StandardStreams.h"

#include <velcore/C_CryptoManager.h>

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

namespace velcore_tool {
namespace {

// The tool's crypto manager: the cipher and pass phrase it was given.
class ToolCryptoManager : public C_CryptoManager
{
public:
    ToolCryptoManager(const std::string& cipher, const std::string& passPhrase)
    {
        m_sCipherName = cipher;
        m_sEncryptionKey = passPhrase;
    }

protected:
    void prepareKey() override {}
};

class CipherCommand : public ToolCommand
{
public:
    const char* Name() const override { return "cipher"; }
    const char* Summary() const override { return "encrypt or decrypt a text with a named cipher and a pass phrase"; }
    std::vector<S_Form> Forms() const override
    {
        return {{"encrypt", 1, {"cipher"}}, {"decrypt", 1, {"cipher"}}};
    }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore cipher encrypt --cipher NAME [TEXT]   print the Base64 of the encrypted TEXT\n"
               "  velcore cipher decrypt --cipher NAME [BASE64] print the decrypted text\n"
               "NAME is a cipher of the crypto library, for example aes-256-cbc. The pass phrase comes\n"
               "from the environment variable VELCORE_PASSPHRASE or, when that is not set, from the\n"
               "first line of standard input; never from the arguments; it must not be empty.\n"
               "Without TEXT (or BASE64) the rest of standard input is used, byte for byte. The\n"
               "decrypted text is written exactly as it was encrypted, with no line feed added.\n"
               "A TEXT that names an option (-c, --help, ...) comes after --.\n"
               "The format is the library's own, not that of openssl enc: the key and IV come from the\n"
               "pass phrase alone, with no salt, so it is deterministic: the same TEXT under the same\n"
               "cipher and pass phrase always gives the same Base64. There is no integrity check: a\n"
               "changed BASE64 may decrypt to a wrong text without an error. Ciphers that make a key\n"
               "stream (CTR, OFB and CFB modes, stream ciphers such as chacha20) would xor every TEXT\n"
               "with the same stream: they only decrypt; encrypt with a block mode such as CBC.\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        const std::string& verb = Arg(args, 0, "encrypt or decrypt");
        if (verb != "encrypt" && verb != "decrypt")
            throw ToolError("unknown cipher form '" + verb + "'", true);
        const std::string cipher = Option(options, "cipher", "");
        if (cipher.empty())
            throw ToolError("--cipher NAME is required", true);

        // Standard input counts against --max-input as a whole.
        const std::size_t maxInput = MaxInput(options);
        std::size_t used = 0;
        std::string passPhrase;
        if (const char* fromEnvironment = std::getenv("VELCORE_PASSPHRASE"))
            passPhrase = fromEnvironment;
        else if (!ReadStandardInputLine(passPhrase, maxInput, used))
            throw ToolError("no pass phrase: set VELCORE_PASSPHRASE or give it on standard input");
        if (passPhrase.empty())
            throw ToolError("the pass phrase is empty");

        // Standard input's bytes as they are: a line feed at its end is
        // part of the text.
        std::string input;
        if (args.size() > 1)
            input = args[1];
        else
            input = ReadStandardInput(maxInput - used);

        ToolCryptoManager manager(cipher, passPhrase);
        std::string result;
        std::string reason;
        {
            const LastLogLine log;
            result = verb == "encrypt" ? manager.encrypt(input) : manager.decrypt(input);
            reason = Reason(log.Text());
        }
        if (result.empty() && !(verb == "decrypt" && !input.empty() && IsEmptyPlainText(manager, input)))
        {
            if (verb == "encrypt")
                throw ToolError("cannot encrypt with cipher '" + cipher + "'" +
                                (reason.empty() ? std::string(" (see --verbose)") : ": " + reason));
            throw ToolError("cannot decrypt: not Base64, wrong pass phrase or wrong cipher (see --verbose)");
        }
        // The Base64 text ends with a line feed; the decrypted text is
        // written exactly, with nothing added.
        std::cout << result;
        if (verb == "encrypt")
            std::cout << "\n";
        return 0;
    }

private:
    // The reason in a log line of the crypto manager: what follows its
    // "POCO EXCEPTION: ", or the whole line.
    static std::string Reason(const std::string& logLine)
    {
        const std::string marker = "POCO EXCEPTION: ";
        const std::size_t at = logLine.find(marker);
        return at == std::string::npos ? logLine : logLine.substr(at + marker.size());
    }

    static std::string WithoutBlanks(const std::string& text)
    {
        std::string kept;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                kept += c;
        return kept;
    }

    // An empty result of a decryption is also what an empty text encrypts
    // to; tell the two apart by encrypting the empty text (the Base64 text
    // may be broken into lines).
    static bool IsEmptyPlainText(ToolCryptoManager& manager, const std::string& input)
    {
        return WithoutBlanks(manager.encrypt(std::string())) == WithoutBlanks(input);
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeCipherCommand()
{
    return std::make_unique<CipherCommand>();
}

} // namespace velcore_tool
