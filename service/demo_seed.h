#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace pemo::service {

// The demo company's starting data: the modules of the first business template and a few
// sample clients, dated events and payments spread over the current month. Both lists are in
// the client's JSON form. Empty when no template is available.
struct DemoData
{
    std::vector<nlohmann::ordered_json> modules;
    std::vector<nlohmann::ordered_json> records;
};

DemoData buildDemoData();

} // namespace pemo::service
