#include "requests_support.h"

namespace mivel::phone::fixture {

// Out of line: a coroutine awaited in an inline function of a header included by several files
// leaves g++ with frames in sections the link discards.
QList<LinkEvent> Session::events()
{
    phoneEnd->deliver(computerEnd->written);
    computerEnd->written.clear();
    QList<LinkEvent> out;
    while (phoneEnd->unread() > 0) {
        LinkResult<LinkEvent> event = mivel::test::await(phone.receive<LinkEvent>());
        if (!event)
            break;
        out << std::move(*event);
    }
    return out;
}

} // namespace mivel::phone::fixture
