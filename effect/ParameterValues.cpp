/*
 * Starts each value at its table default, and finds a value by index through the row's member
 * pointer, so the table alone decides which atomic an index reaches.
 */
#include "ParameterValues.h"

#include "ParameterTable.h"

ParameterValues::ParameterValues() noexcept
    : leap(kParameters[kLeap].defaultValue),
      polarize(kParameters[kPolarize].defaultValue),
      implode(kParameters[kImplode].defaultValue)
{
}

std::atomic<float>* ParameterValues::slot(int32_t index) noexcept
{
    const ParameterInfo* info = parameterInfo(index);
    return info ? &(this->*(info->value)) : nullptr;
}

const std::atomic<float>* ParameterValues::slot(int32_t index) const noexcept
{
    const ParameterInfo* info = parameterInfo(index);
    return info ? &(this->*(info->value)) : nullptr;
}
