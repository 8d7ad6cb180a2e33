# Settings every target shares: language level, warnings, sanitizers.
add_library(tarvelo_common INTERFACE)
target_compile_features(tarvelo_common INTERFACE cxx_std_20)
target_compile_options(tarvelo_common INTERFACE -Wall -Wextra -Wpedantic)
if(TARVELO_WERROR)
    target_compile_options(tarvelo_common INTERFACE -Werror)
endif()
if(TARVELO_SANITIZE)
    target_compile_options(tarvelo_common INTERFACE -fsanitize=address,undefined
                           -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(tarvelo_common INTERFACE -fsanitize=address,undefined)
endif()

# Windowed code: no silent conversions between char* and QString.
add_library(tarvelo_qt_common INTERFACE)
target_link_libraries(tarvelo_qt_common INTERFACE tarvelo_common)
target_compile_definitions(tarvelo_qt_common INTERFACE QT_NO_CAST_FROM_ASCII
                           QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
