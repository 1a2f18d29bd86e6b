#pragma once

#include <memory>
#include <utility>

namespace navarel {

// The one object of class T that the process keeps for the whole engine to
// reach: created on request (or on first access through GetOrCreate) and
// deleted at the end of clean-up, after which the next request makes a new
// one.
template <class T> class CProcessInstance {
public:
    // Null before the object is created and after it is deleted.
    static T* Get() { return Slot().get(); }
    static T& GetOrCreate()
    {
        if (!Slot())
            Slot() = std::make_unique<T>();
        return *Slot();
    }
    // Replaces any earlier object.
    template <class... Arguments> static T& Create(Arguments&&... arguments)
    {
        Slot() = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        return *Slot();
    }
    static void Delete() { Slot().reset(); }

private:
    static std::unique_ptr<T>& Slot()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

}  // namespace navarel
