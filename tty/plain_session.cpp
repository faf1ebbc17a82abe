// SPDX-License-Identifier: MIT
#include "tty/plain_session.hpp"

#include <errno.h>

namespace velorim {

PlainSession::PlainSession(int input_fd, int output_fd, const Charset* charset, bool teletype)
    : keys_(input_fd, KeyDecoderOptions{DEFAULT_ERASE, true, charset}),
      charset_(charset),
      text_(text_display(
          [this, output_fd](std::string_view bytes) {
              if (lost_) return;
              lost_ = !write_all_without_sigpipe(output_fd, bytes);  // a closed pipe is EPIPE, not a death
              if (lost_) write_error_ = errno;
          },
          charset, teletype)) {}

unsigned PlainSession::wait_and_read() {
    (void)keys_.wait_and_read(nullptr);  // no signal is handled here: an interrupted wait is waited again
    return 0;
}

}  // namespace velorim
