// The event-driven XML parser, with a delegate that touches every event.
#include "fuzz/FuzzInput.h"
#include "platform/foundation/XMLParser.h"

namespace
{

class Delegate : public platform::XMLParserDelegate
{
public:
    // Running total of what the callbacks were given. A start tag "item" with two attributes adds
    // 4 + 2 = 6, so both the name and the dictionary are read.
    std::size_t seen = 0;
    void parserDidStartElement(platform::XMLParser&, const std::string& name, const std::string&,
                               const std::string&, const platform::Dictionary& attributes) override
    {
        seen += name.size() + attributes.count();
    }
    void parserFoundCharacters(platform::XMLParser&, const std::string& characters) override
    {
        seen += characters.size();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto parser = platform::XMLParser::parserWithData(platform::Data(data, size));
    if (!parser)
        return 0;
    Delegate delegate;
    // The delegate is handed over by address, so it has to stay alive until parse() has returned.
    parser->setDelegate(&delegate);
    parser->parse();
    return 0;
}
