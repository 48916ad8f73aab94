#pragma once
// selfview's texts: the help, the version notice and the two failure messages, each printed
// through DOS as it stands.

#include <string>

namespace selfview {

// Lines end in carriage return and line feed.
const std::string& helpText();
const std::string& versionNotice();
const std::string& noAdapterMessage();
const std::string& inappropriateCardMessage();

}  // namespace selfview
