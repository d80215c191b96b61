#pragma once
// Component settings described once with a visitor:
//   template <class V> void Fields(V& v) { v("maxStack", maxStack); v("speed", speed); }
// The same description loads settings from content, writes them back and prints them.
// A new field type is supported by specialising FieldCodec.

#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/layers.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace survival {

using Json = nlohmann::json;

/// A bad content file: names the file and the field (a dotted path inside the file).
class ContentError : public std::runtime_error {
  public:
    ContentError(std::string file, std::string field, const std::string& message)
        : std::runtime_error(file + ": " + (field.empty() ? "" : field + ": ") + message),
          file_(std::move(file)),
          field_(std::move(field)),
          message_(message) {}
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }
    const std::string& message() const { return message_; }
    /// The same error placed in a file.
    ContentError InFile(const std::string& file) const { return {file, field_, message_}; }

  private:
    std::string file_;
    std::string field_;
    std::string message_;
};

/// Thrown by codecs for a value of the wrong shape; the reader adds file and field.
struct FieldTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static void Read(const Json& j, bool& v) {
        if (!j.is_boolean()) throw FieldTypeError("expected true or false");
        v = j.get<bool>();
    }
    static Json Write(bool v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v) {
        if (!j.is_number_integer()) throw FieldTypeError("expected a whole number");
        if constexpr (std::is_signed_v<T>) {
            const auto value = j.get<int64_t>();
            if (value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                value > static_cast<int64_t>(std::numeric_limits<T>::max()))
                throw FieldTypeError("number out of range");
            v = static_cast<T>(value);
        } else {
            if (j.is_number_unsigned()) {
                const auto value = j.get<uint64_t>();
                if (value > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    throw FieldTypeError("number out of range");
                v = static_cast<T>(value);
            } else {
                throw FieldTypeError("expected a number of 0 or more");
            }
        }
    }
    static Json Write(T v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v) {
        if (!j.is_number()) throw FieldTypeError("expected a number");
        v = j.get<T>();
    }
    static Json Write(T v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const Json& j, T& v) {
        if (!j.is_number_integer()) throw FieldTypeError("expected a whole number");
        v = static_cast<T>(j.get<int64_t>());
    }
    static Json Write(T v) { return static_cast<int64_t>(v); }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& v) {
        if (!j.is_string()) throw FieldTypeError("expected a text");
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
};

namespace detail {
template <int N>
void ReadFloats(const Json& j, float* out) {
    if (!j.is_array() || j.size() != N)
        throw FieldTypeError("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) throw FieldTypeError("expected an array of numbers");
        out[i] = j[i].get<float>();
    }
}
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static void Read(const Json& j, Vec2& v) { detail::ReadFloats<2>(j, &v.x); }
    static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
    static void Read(const Json& j, Vec3& v) { detail::ReadFloats<3>(j, &v.x); }
    static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
    static void Read(const Json& j, Vec4& v) { detail::ReadFloats<4>(j, &v.x); }
    static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
/// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static void Read(const Json& j, Quat& v) {
        Vec3 degrees;
        detail::ReadFloats<3>(j, &degrees.x);
        v = math::Euler(degrees);
    }
    static Json Write(const Quat& v) { return FieldCodec<Vec3>::Write(math::EulerAngles(v)); }
};
/// Layer masks are a number or a list of layer numbers.
template <>
struct FieldCodec<LayerMask> {
    static void Read(const Json& j, LayerMask& v) {
        if (j.is_number_integer()) {
            v.value = static_cast<uint32_t>(j.get<int64_t>());
            return;
        }
        if (!j.is_array()) throw FieldTypeError("expected a mask or a list of layers");
        v.value = 0;
        for (const auto& layer : j) {
            if (!layer.is_number_integer() || layer.get<int>() < 0 ||
                layer.get<int>() >= kLayerCount)
                throw FieldTypeError("expected layer numbers from 0 to 31");
            v.value |= 1u << layer.get<int>();
        }
    }
    static Json Write(const LayerMask& v) { return v.value; }
};
template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v) {
        if (!j.is_array()) throw FieldTypeError("expected an array");
        std::vector<T> values(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::Read(j[i], values[i]);
            } catch (const FieldTypeError& e) {
                throw FieldTypeError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        v = std::move(values);
    }
    static Json Write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& item : v)
            out.push_back(FieldCodec<T>::Write(item));
        return out;
    }
};

/// Loads settings from a JSON object; every key must name a field.
class JsonFieldReader {
  public:
    /// `path` is where the object stands in its file ("components[2]"); `ignored` keys
    /// belong to the caller (for example "type").
    JsonFieldReader(const Json& settings, std::string path,
                    std::unordered_set<std::string> ignored = {})
        : settings_(settings), path_(std::move(path)), ignored_(std::move(ignored)) {}

    template <class T>
    void operator()(const char* name, T& field) {
        seen_.insert(name);
        auto it = settings_.find(name);
        if (it == settings_.end()) return;
        try {
            FieldCodec<T>::Read(*it, field);
        } catch (const FieldTypeError& e) {
            throw ContentError("", path_ + "." + name, e.what());
        }
    }

    /// Throws for the first key that no field claimed.
    void Finish() const {
        for (auto it = settings_.begin(); it != settings_.end(); ++it)
            if (!seen_.count(it.key()) && !ignored_.count(it.key()))
                throw ContentError("", path_ + "." + it.key(), "unknown field");
    }

  private:
    const Json& settings_;
    std::string path_;
    std::unordered_set<std::string> ignored_;
    std::unordered_set<std::string> seen_;
};

/// Writes every field into a JSON object (debug printing, defaults).
class JsonFieldWriter {
  public:
    template <class T>
    void operator()(const char* name, const T& field) {
        out_[name] = FieldCodec<T>::Write(field);
    }
    const Json& json() const { return out_; }

  private:
    Json out_ = Json::object();
};

/// Reads and writes a record type with a Fields visitor as one JSON object (unknown keys are
/// errors), for records nested in component settings and definitions.
template <class T>
struct RecordFieldCodec {
    static void Read(const Json& j, T& v) {
        if (!j.is_object()) throw FieldTypeError("expected an object");
        T value;
        try {
            JsonFieldReader reader(j, "");
            value.Fields(reader);
            reader.Finish();
        } catch (const ContentError& e) {
            std::string field = e.field();
            if (!field.empty() && field.front() == '.') field.erase(0, 1);
            throw FieldTypeError(field + ": " + e.message());
        }
        v = std::move(value);
    }
    static Json Write(const T& v) {
        JsonFieldWriter writer;
        const_cast<T&>(v).Fields(writer);
        return writer.json();
    }
};

template <class T, class V>
concept HasFields = requires(T& t, V& v) {
    t.Fields(v);
};

}  // namespace survival
