// placeholder until this layer has code
