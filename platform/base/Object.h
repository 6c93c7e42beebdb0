// The root of the class library's object classes: a virtual destructor, so
// that containers can destroy the objects they hold without knowing their
// classes.
#pragma once

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
};
