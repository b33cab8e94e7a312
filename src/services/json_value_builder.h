#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

// Builds one JSON value from parser events in time linear in its size. The parser's own
// builder looks every key up in the members so far, which is quadratic for the ordered
// objects; here the value's own members are filtered by `wanted` (a repeated one replaces the
// earlier, as in the parser's value), and members of deeper objects are appended as they come:
// they are only ever tested for emptiness or shown in a message.
class JsonValueBuilder {
public:
    using ordered_json = nlohmann::ordered_json;
    using Wanted = bool (*)(std::string_view);
    explicit JsonValueBuilder(Wanted wanted) : _wanted(wanted) {}

    // Each returns whether the value is complete.
    bool scalar(ordered_json&& value) {
        if (_skipped()) return false;
        if (_open.empty()) {
            _value = std::move(value);
            return true;
        }
        _put(std::move(value));
        return false;
    }
    void key(std::string& name) {
        if (_skipped_depth > 0) return;
        _skip_next = _open.size() == 1 && _wanted && !_wanted(name);
        _key = std::move(name);
    }
    void start(ordered_json&& container) {
        if (_skipped_depth > 0 || _skip_next) {
            _skip_next = false;
            ++_skipped_depth;
        } else if (_open.empty()) {
            _value = std::move(container);
            _open.push_back(&_value);
        } else {
            _open.push_back(&_put(std::move(container)));
        }
    }
    bool end() {
        if (_skipped_depth > 0) {
            --_skipped_depth;
            return false;
        }
        _open.pop_back();
        return _open.empty();
    }
    ordered_json take() { return std::move(_value); }

private:
    // Whether a scalar belongs to a member that is not kept.
    bool _skipped() {
        const bool skip = _skipped_depth > 0 || _skip_next;
        _skip_next = false;
        return skip;
    }

    ordered_json& _put(ordered_json&& value) {
        ordered_json& container = *_open.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return container.back();
        }
        if (_open.size() == 1 && _wanted) return container[_key] = std::move(value);
        auto& members = container.get_ref<ordered_json::object_t&>();
        members.emplace_back(std::move(_key), std::move(value));
        return members.back().second;
    }

    Wanted _wanted;
    ordered_json _value;
    std::vector<ordered_json*> _open;
    std::string _key;
    bool _skip_next = false;
    int _skipped_depth = 0;
};
